message-dialog-root-movie-load-error-title = 影片加载失败
message-dialog-root-movie-load-error-description = 无法打开或下载此影片。
