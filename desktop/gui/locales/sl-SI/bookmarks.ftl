bookmarks-dialog = Upravljanje zaznamkov
bookmark-dialog-add = Dodaj zaznamek
bookmarks-dialog-no-bookmarks = Trenutno ni zaznamkov
bookmarks-dialog-not-selected = Ničesar ni za prikaz
bookmarks-dialog-name = Ime
bookmarks-dialog-location = Mesto
