language-name = Tiếng Việt
start = Bắt đầu
save = Lưu
cancel = Hủy
remove = Xóa
enable = Bật
disable = Tắt
