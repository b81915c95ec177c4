message-dialog-root-movie-load-error-title = Falha ao carregar o filme
message-dialog-root-movie-load-error-description = Não foi possível abrir ou transferir este filme.
