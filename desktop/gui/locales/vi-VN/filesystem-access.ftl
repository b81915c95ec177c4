filesystem-access-dialog-title = Yêu cầu truy cập tệp
filesystem-access-dialog-message = Phim hiện tại đang cố đọc tệp sau. Bạn có muốn cho phép không?
filesystem-access-dialog-allow-remember-message = Không hỏi lại về các tệp trong thư mục sau cho đến hết phiên này:
filesystem-access-dialog-allow-remember = Cho phép và ghi nhớ
filesystem-access-dialog-allow = Cho phép
