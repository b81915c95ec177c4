dialog-ok = OK
dialog-cancel = Peruuta
dialog-show-all-files = Näytä kaikki tiedostot
