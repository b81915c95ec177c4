bookmarks-dialog = Gestisci segnalibri
bookmark-dialog-add = Aggiungi segnalibro
bookmarks-dialog-no-bookmarks = Al momento non ci sono segnalibri
bookmarks-dialog-not-selected = Niente da mostrare
bookmarks-dialog-name = Nome
bookmarks-dialog-location = Posizione
