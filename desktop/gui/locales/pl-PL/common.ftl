language-name = Polski (Polska)
start = Uruchom
save = Zapisz
cancel = Anuluj
remove = Usuń
enable = Włącz
disable = Wyłącz
