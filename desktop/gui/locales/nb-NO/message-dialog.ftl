message-dialog-root-movie-load-error-title = Filmen kunne ikke lastes inn
message-dialog-root-movie-load-error-description = Kunne ikke åpne eller laste ned denne filmen.
