language-name = Català
start = Inicia
save = Desa
cancel = Cancel·la
remove = Elimina
enable = Activa
disable = Desactiva
