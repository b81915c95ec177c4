open-dialog = Abrir archivo o URL
open-dialog-path = Archivo o URL
open-dialog-add-parameter = Añadir
open-dialog-remove-parameter = Quitar
open-dialog-remove-parameters = Quitar todos
