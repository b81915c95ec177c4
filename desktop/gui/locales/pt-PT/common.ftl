language-name = Português (Portugal)
start = Iniciar
save = Guardar
cancel = Cancelar
remove = Remover
enable = Ativar
disable = Desativar
