message-dialog-root-movie-load-error-title = Caricamento del filmato non riuscito
message-dialog-root-movie-load-error-description = Impossibile aprire o scaricare questo filmato.
