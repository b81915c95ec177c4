bookmarks-dialog = Gestionează marcajele
bookmark-dialog-add = Adaugă marcaj
bookmarks-dialog-no-bookmarks = Deocamdată nu există marcaje
bookmarks-dialog-not-selected = Nimic de afișat
bookmarks-dialog-name = Nume
bookmarks-dialog-location = Locație
