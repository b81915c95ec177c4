message-dialog-root-movie-load-error-title = Film se nije učitao
message-dialog-root-movie-load-error-description = Nije moguće otvoriti ni preuzeti ovaj film.
