language-name = Svenska (Sverige)
start = Starta
save = Spara
cancel = Avbryt
remove = Ta bort
enable = Aktivera
disable = Inaktivera
