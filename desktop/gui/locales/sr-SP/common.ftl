language-name = Српски
start = Покрени
save = Сачувај
cancel = Откажи
remove = Уклони
enable = Омогући
disable = Онемогући
