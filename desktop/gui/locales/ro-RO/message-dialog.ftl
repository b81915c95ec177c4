message-dialog-root-movie-load-error-title = Filmul nu s-a putut încărca
message-dialog-root-movie-load-error-description = Acest film nu a putut fi deschis sau descărcat.
