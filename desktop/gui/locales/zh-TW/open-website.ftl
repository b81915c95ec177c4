open-url-dialog-title = 要開啟網站嗎？
open-url-dialog-message = 影片想要開啟下列網站，您要前往嗎？
open-url-dialog-new-window = 這會在新視窗中開啟，確定嗎？
open-url-dialog-open = 開啟
