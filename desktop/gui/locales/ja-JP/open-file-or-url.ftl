open-dialog = ファイルまたは URL を開く
open-dialog-path = ファイルまたは URL
open-dialog-add-parameter = 追加
open-dialog-remove-parameter = 削除
open-dialog-remove-parameters = すべて削除
