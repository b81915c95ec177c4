open-url-dialog-title = 打开网站？
open-url-dialog-message = 影片想要打开以下网站，是否前往？
open-url-dialog-new-window = 这将在新窗口中打开，确定吗？
open-url-dialog-open = 打开
