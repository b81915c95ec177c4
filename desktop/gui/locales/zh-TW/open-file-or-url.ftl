open-dialog = 開啟檔案或網址
open-dialog-path = 檔案或網址
open-dialog-add-parameter = 新增
open-dialog-remove-parameter = 移除
open-dialog-remove-parameters = 全部移除
