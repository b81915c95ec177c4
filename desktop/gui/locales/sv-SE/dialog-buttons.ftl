dialog-ok = OK
dialog-cancel = Avbryt
dialog-show-all-files = Visa alla filer
