bookmarks-dialog = Hantera bokmärken
bookmark-dialog-add = Lägg till bokmärke
bookmarks-dialog-no-bookmarks = Det finns inga bokmärken just nu
bookmarks-dialog-not-selected = Inget att visa
bookmarks-dialog-name = Namn
bookmarks-dialog-location = Plats
