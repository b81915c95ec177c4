dialog-ok = OK
dialog-cancel = Anulează
dialog-show-all-files = Afișează toate fișierele
