language-name = Română
start = Pornește
save = Salvează
cancel = Anulează
remove = Elimină
enable = Activează
disable = Dezactivează
