dialog-ok = OK
dialog-cancel = キャンセル
dialog-show-all-files = すべてのファイルを表示
