dialog-ok = OK
dialog-cancel = Cancelar
dialog-show-all-files = Mostrar todos os arquivos
