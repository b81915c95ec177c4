bookmarks-dialog = Zarządzaj zakładkami
bookmark-dialog-add = Dodaj zakładkę
bookmarks-dialog-no-bookmarks = Na razie nie ma żadnych zakładek
bookmarks-dialog-not-selected = Nie ma nic do pokazania
bookmarks-dialog-name = Nazwa
bookmarks-dialog-location = Adres
