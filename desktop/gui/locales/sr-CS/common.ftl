language-name = Srpski (latinica)
start = Pokreni
save = Sačuvaj
cancel = Otkaži
remove = Ukloni
enable = Omogući
disable = Onemogući
