message-dialog-root-movie-load-error-title = Film nije učitan
message-dialog-root-movie-load-error-description = Nije moguće otvoriti ni preuzeti ovaj film.
