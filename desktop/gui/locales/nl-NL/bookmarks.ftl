bookmarks-dialog = Bladwijzers beheren
bookmark-dialog-add = Bladwijzer toevoegen
bookmarks-dialog-no-bookmarks = Er zijn nu geen bladwijzers
bookmarks-dialog-not-selected = Niets te tonen
bookmarks-dialog-name = Naam
bookmarks-dialog-location = Locatie
