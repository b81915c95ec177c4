message-dialog-root-movie-load-error-title = Không tải được phim
message-dialog-root-movie-load-error-description = Không thể mở hoặc tải xuống phim này.
