path-or-url-field-open-file = Mở tệp
path-or-url-field-open-directory = Mở thư mục
