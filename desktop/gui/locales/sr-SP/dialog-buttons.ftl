dialog-ok = У реду
dialog-cancel = Откажи
dialog-show-all-files = Прикажи све датотеке
