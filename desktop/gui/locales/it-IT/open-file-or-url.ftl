open-dialog = Apri file o URL
open-dialog-path = File o URL
open-dialog-add-parameter = Aggiungi
open-dialog-remove-parameter = Rimuovi
open-dialog-remove-parameters = Rimuovi tutti
