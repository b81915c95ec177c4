bookmarks-dialog = Upravljanje knjižnim oznakama
bookmark-dialog-add = Dodaj knjižnu oznaku
bookmarks-dialog-no-bookmarks = Trenutačno nema knjižnih oznaka
bookmarks-dialog-not-selected = Nema se što prikazati
bookmarks-dialog-name = Naziv
bookmarks-dialog-location = Lokacija
