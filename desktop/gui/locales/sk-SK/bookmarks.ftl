bookmarks-dialog = Spravovať záložky
bookmark-dialog-add = Pridať záložku
bookmarks-dialog-no-bookmarks = Zatiaľ nemáte žiadne záložky
bookmarks-dialog-not-selected = Nie je čo zobraziť
bookmarks-dialog-name = Názov
bookmarks-dialog-location = Umiestnenie
