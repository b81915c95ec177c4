language-name = Norsk bokmål (Norge)
start = Start
save = Lagre
cancel = Avbryt
remove = Fjern
enable = Slå på
disable = Slå av
