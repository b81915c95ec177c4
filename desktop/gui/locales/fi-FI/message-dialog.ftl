message-dialog-root-movie-load-error-title = Elokuvan lataus epäonnistui
message-dialog-root-movie-load-error-description = Tätä elokuvaa ei voitu avata eikä ladata.
