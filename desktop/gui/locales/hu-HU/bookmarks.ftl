bookmarks-dialog = Könyvjelzők kezelése
bookmark-dialog-add = Könyvjelző hozzáadása
bookmarks-dialog-no-bookmarks = Jelenleg nincsenek könyvjelzők
bookmarks-dialog-not-selected = Nincs mit megjeleníteni
bookmarks-dialog-name = Név
bookmarks-dialog-location = Hely
