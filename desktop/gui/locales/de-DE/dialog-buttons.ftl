dialog-ok = OK
dialog-cancel = Abbrechen
dialog-show-all-files = Alle Dateien anzeigen
