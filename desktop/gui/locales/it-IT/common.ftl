language-name = Italiano (Italia)
start = Avvia
save = Salva
cancel = Annulla
remove = Rimuovi
enable = Abilita
disable = Disabilita
