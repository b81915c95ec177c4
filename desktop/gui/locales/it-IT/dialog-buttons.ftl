dialog-ok = OK
dialog-cancel = Annulla
dialog-show-all-files = Mostra tutti i file
