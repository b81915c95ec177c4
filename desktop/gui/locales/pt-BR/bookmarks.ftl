bookmarks-dialog = Gerenciar favoritos
bookmark-dialog-add = Adicionar favorito
bookmarks-dialog-no-bookmarks = Nenhum favorito no momento
bookmarks-dialog-not-selected = Nada para mostrar
bookmarks-dialog-name = Nome
bookmarks-dialog-location = Endereço
