message-dialog-root-movie-load-error-title = Не удалось загрузить ролик
message-dialog-root-movie-load-error-description = Не удалось открыть или скачать этот ролик.
