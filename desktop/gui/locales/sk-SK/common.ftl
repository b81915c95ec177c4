language-name = Slovenčina (Slovensko)
start = Spustiť
save = Uložiť
cancel = Zrušiť
remove = Odstrániť
enable = Povoliť
disable = Zakázať
