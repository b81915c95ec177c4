bookmarks-dialog = Gerir favoritos
bookmark-dialog-add = Adicionar favorito
bookmarks-dialog-no-bookmarks = Nenhum favorito no momento
bookmarks-dialog-not-selected = Nada a mostrar
bookmarks-dialog-name = Nome
bookmarks-dialog-location = Endereço
