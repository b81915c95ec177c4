dialog-ok = OK
dialog-cancel = Annuleren
dialog-show-all-files = Alle bestanden tonen
