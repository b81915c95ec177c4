open-dialog = Bestand of URL openen
open-dialog-path = Bestand of URL
open-dialog-add-parameter = Toevoegen
open-dialog-remove-parameter = Verwijderen
open-dialog-remove-parameters = Alles verwijderen
