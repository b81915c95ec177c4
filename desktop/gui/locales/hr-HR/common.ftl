language-name = Hrvatski
start = Pokreni
save = Spremi
cancel = Odustani
remove = Ukloni
enable = Omogući
disable = Onemogući
