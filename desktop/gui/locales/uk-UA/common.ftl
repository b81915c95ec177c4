language-name = Українська
start = Запустити
save = Зберегти
cancel = Скасувати
remove = Вилучити
enable = Увімкнути
disable = Вимкнути
