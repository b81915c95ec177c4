message-dialog-root-movie-load-error-title = Film konnte nicht geladen werden
message-dialog-root-movie-load-error-description = Dieser Film konnte nicht geöffnet oder heruntergeladen werden.
