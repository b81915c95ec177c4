message-dialog-root-movie-load-error-title = Film sa nepodarilo načítať
message-dialog-root-movie-load-error-description = Tento film sa nepodarilo otvoriť ani stiahnuť.
