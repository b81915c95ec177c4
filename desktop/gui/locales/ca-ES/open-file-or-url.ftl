open-dialog = Obre un fitxer o un URL
open-dialog-path = Fitxer o URL
open-dialog-add-parameter = Afegeix
open-dialog-remove-parameter = Elimina
open-dialog-remove-parameters = Elimina-ho tot
