bookmarks-dialog = Spravovat záložky
bookmark-dialog-add = Přidat záložku
bookmarks-dialog-no-bookmarks = Zatím nemáte žádné záložky
bookmarks-dialog-not-selected = Není co zobrazit
bookmarks-dialog-name = Název
bookmarks-dialog-location = Umístění
