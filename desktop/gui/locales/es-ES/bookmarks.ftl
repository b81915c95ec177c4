bookmarks-dialog = Gestionar marcadores
bookmark-dialog-add = Añadir marcador
bookmarks-dialog-no-bookmarks = Ahora mismo no hay marcadores
bookmarks-dialog-not-selected = Nada que mostrar
bookmarks-dialog-name = Nombre
bookmarks-dialog-location = Ubicación
