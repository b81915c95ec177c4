language-name = Español
start = Iniciar
save = Guardar
cancel = Cancelar
remove = Quitar
enable = Activar
disable = Desactivar
