dialog-ok = OK
dialog-cancel = Anuluj
dialog-show-all-files = Pokaż wszystkie pliki
