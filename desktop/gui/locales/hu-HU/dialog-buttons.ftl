dialog-ok = OK
dialog-cancel = Mégse
dialog-show-all-files = Minden fájl megjelenítése
