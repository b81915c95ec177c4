message-dialog-root-movie-load-error-title = ムービーを読み込めませんでした
message-dialog-root-movie-load-error-description = このムービーを開くことも、ダウンロードすることもできませんでした。
