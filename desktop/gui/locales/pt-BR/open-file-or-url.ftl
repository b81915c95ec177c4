open-dialog = Abrir arquivo ou URL
open-dialog-path = Arquivo ou URL
open-dialog-add-parameter = Adicionar
open-dialog-remove-parameter = Remover
open-dialog-remove-parameters = Remover todos
