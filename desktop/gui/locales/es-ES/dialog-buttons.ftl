dialog-ok = Aceptar
dialog-cancel = Cancelar
dialog-show-all-files = Mostrar todos los archivos
