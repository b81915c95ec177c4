bookmarks-dialog = Upravljanje oznakama
bookmark-dialog-add = Dodaj oznaku
bookmarks-dialog-no-bookmarks = Trenutno nema oznaka
bookmarks-dialog-not-selected = Nema se što prikazati
bookmarks-dialog-name = Naziv
bookmarks-dialog-location = Lokacija
