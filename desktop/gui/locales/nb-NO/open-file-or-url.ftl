open-dialog = Åpne fil eller URL
open-dialog-path = Fil eller URL
open-dialog-add-parameter = Legg til
open-dialog-remove-parameter = Fjern
open-dialog-remove-parameters = Fjern alle
