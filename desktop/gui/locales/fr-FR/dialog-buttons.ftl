dialog-ok = OK
dialog-cancel = Annuler
dialog-show-all-files = Afficher tous les fichiers
