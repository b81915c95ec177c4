dialog-ok = D'acord
dialog-cancel = Cancel·la
dialog-show-all-files = Mostra tots els fitxers
