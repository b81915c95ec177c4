message-dialog-root-movie-load-error-title = 影片載入失敗
message-dialog-root-movie-load-error-description = 無法開啟或下載此影片。
