language-name = Čeština
start = Spustit
save = Uložit
cancel = Zrušit
remove = Odebrat
enable = Povolit
disable = Zakázat
