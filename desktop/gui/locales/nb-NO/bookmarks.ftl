bookmarks-dialog = Behandle bokmerker
bookmark-dialog-add = Legg til bokmerke
bookmarks-dialog-no-bookmarks = Det finnes ingen bokmerker nå
bookmarks-dialog-not-selected = Ingenting å vise
bookmarks-dialog-name = Navn
bookmarks-dialog-location = Plassering
