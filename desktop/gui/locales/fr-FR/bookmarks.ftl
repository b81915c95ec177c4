bookmarks-dialog = Gérer les favoris
bookmark-dialog-add = Ajouter un favori
bookmarks-dialog-no-bookmarks = Aucun favori pour le moment
bookmarks-dialog-not-selected = Rien à afficher
bookmarks-dialog-name = Nom
bookmarks-dialog-location = Emplacement
