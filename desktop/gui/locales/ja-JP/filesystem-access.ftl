filesystem-access-dialog-title = ファイルシステムへのアクセス要求
filesystem-access-dialog-message = 現在のムービーが次のファイルを読み込もうとしています。許可しますか？
filesystem-access-dialog-allow-remember-message = このセッションの間、次のフォルダー内のファイルについて再度確認しない:
filesystem-access-dialog-allow-remember = 許可して記憶
filesystem-access-dialog-allow = 許可
