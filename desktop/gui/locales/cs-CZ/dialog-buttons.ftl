dialog-ok = OK
dialog-cancel = Zrušit
dialog-show-all-files = Zobrazit všechny soubory
