open-dialog = Öppna fil eller URL
open-dialog-path = Fil eller URL
open-dialog-add-parameter = Lägg till
open-dialog-remove-parameter = Ta bort
open-dialog-remove-parameters = Ta bort alla
