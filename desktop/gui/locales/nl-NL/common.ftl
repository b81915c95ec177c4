language-name = Nederlands
start = Starten
save = Opslaan
cancel = Annuleren
remove = Verwijderen
enable = Inschakelen
disable = Uitschakelen
