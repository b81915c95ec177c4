open-dialog = Datei oder URL öffnen
open-dialog-path = Datei oder URL
open-dialog-add-parameter = Hinzufügen
open-dialog-remove-parameter = Entfernen
open-dialog-remove-parameters = Alle entfernen
