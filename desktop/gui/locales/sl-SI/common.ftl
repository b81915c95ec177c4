language-name = Slovenščina
start = Zaženi
save = Shrani
cancel = Prekliči
remove = Odstrani
enable = Omogoči
disable = Onemogoči
