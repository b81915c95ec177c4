language-name = 繁體中文
start = 開始
save = 儲存
cancel = 取消
remove = 移除
enable = 啟用
disable = 停用
