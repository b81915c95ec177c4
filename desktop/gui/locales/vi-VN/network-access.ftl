network-access-dialog-title = Yêu cầu truy cập mạng
network-access-dialog-message = Phim hiện tại đang cố kết nối tới máy chủ sau. Bạn có muốn cho phép không?
network-access-dialog-port = (cổng { $port })
network-access-dialog-allow = Cho phép
