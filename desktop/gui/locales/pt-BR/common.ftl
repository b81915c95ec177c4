language-name = Português brasileiro
start = Iniciar
save = Salvar
cancel = Cancelar
remove = Remover
enable = Ativar
disable = Desativar
