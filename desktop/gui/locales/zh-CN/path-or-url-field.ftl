path-or-url-field-open-file = 打开文件
path-or-url-field-open-directory = 打开文件夹
