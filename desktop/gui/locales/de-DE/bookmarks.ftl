bookmarks-dialog = Lesezeichen verwalten
bookmark-dialog-add = Lesezeichen hinzufügen
bookmarks-dialog-no-bookmarks = Derzeit gibt es keine Lesezeichen
bookmarks-dialog-not-selected = Nichts ausgewählt
bookmarks-dialog-name = Name
bookmarks-dialog-location = Adresse
