dialog-ok = OK
dialog-cancel = Avbryt
dialog-show-all-files = Vis alle filer
