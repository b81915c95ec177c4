open-url-dialog-title = ウェブサイトを開きますか？
open-url-dialog-message = ムービーが次のウェブサイトを開こうとしています。移動しますか？
open-url-dialog-new-window = 新しいウィンドウで開きます。よろしいですか？
open-url-dialog-open = 開く
