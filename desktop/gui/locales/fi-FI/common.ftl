language-name = Suomi
start = Käynnistä
save = Tallenna
cancel = Peruuta
remove = Poista
enable = Ota käyttöön
disable = Poista käytöstä
