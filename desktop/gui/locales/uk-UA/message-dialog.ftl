message-dialog-root-movie-load-error-title = Не вдалося завантажити ролик
message-dialog-root-movie-load-error-description = Не вдалося відкрити чи звантажити цей ролик.
