message-dialog-root-movie-load-error-title = No se pudo cargar la película
message-dialog-root-movie-load-error-description = No se pudo abrir ni descargar esta película.
