dialog-ok = OK
dialog-cancel = Hủy
dialog-show-all-files = Hiện mọi tệp
