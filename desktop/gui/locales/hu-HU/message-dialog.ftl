message-dialog-root-movie-load-error-title = A film betöltése nem sikerült
message-dialog-root-movie-load-error-description = Nem sikerült megnyitni vagy letölteni ezt a filmet.
