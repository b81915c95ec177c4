bookmarks-dialog = Quản lý dấu trang
bookmark-dialog-add = Thêm dấu trang
bookmarks-dialog-no-bookmarks = Hiện chưa có dấu trang nào
bookmarks-dialog-not-selected = Không có gì để hiển thị
bookmarks-dialog-name = Tên
bookmarks-dialog-location = Vị trí
