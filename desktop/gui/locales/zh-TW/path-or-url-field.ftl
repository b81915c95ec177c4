path-or-url-field-open-file = 開啟檔案
path-or-url-field-open-directory = 開啟資料夾
