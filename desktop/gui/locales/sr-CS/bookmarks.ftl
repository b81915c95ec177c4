bookmarks-dialog = Upravljanje obeleživačima
bookmark-dialog-add = Dodaj obeleživač
bookmarks-dialog-no-bookmarks = Trenutno nema obeleživača
bookmarks-dialog-not-selected = Nema šta da se prikaže
bookmarks-dialog-name = Naziv
bookmarks-dialog-location = Lokacija
