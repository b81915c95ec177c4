path-or-url-field-open-file = ファイルを開く
path-or-url-field-open-directory = フォルダーを開く
