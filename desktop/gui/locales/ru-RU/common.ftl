language-name = Русский
start = Запустить
save = Сохранить
cancel = Отмена
remove = Удалить
enable = Включить
disable = Выключить
