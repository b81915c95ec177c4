message-dialog-root-movie-load-error-title = Film laden mislukt
message-dialog-root-movie-load-error-description = Deze film kon niet worden geopend of gedownload.
