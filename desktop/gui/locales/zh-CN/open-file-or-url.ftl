open-dialog = 打开文件或网址
open-dialog-path = 文件或网址
open-dialog-add-parameter = 添加
open-dialog-remove-parameter = 移除
open-dialog-remove-parameters = 全部移除
