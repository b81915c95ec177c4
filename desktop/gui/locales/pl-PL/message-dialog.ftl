message-dialog-root-movie-load-error-title = Nie udało się wczytać filmu
message-dialog-root-movie-load-error-description = Nie udało się otworzyć ani pobrać tego filmu.
