dialog-ok = 確定
dialog-cancel = 取消
dialog-show-all-files = 顯示所有檔案
