dialog-ok = 确定
dialog-cancel = 取消
dialog-show-all-files = 显示所有文件
