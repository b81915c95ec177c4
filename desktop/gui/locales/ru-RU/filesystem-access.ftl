filesystem-access-dialog-title = Запрос доступа к файлам
filesystem-access-dialog-message = Текущий ролик пытается прочитать следующий файл. Разрешить?
filesystem-access-dialog-allow-remember-message = Больше не спрашивать о файлах из следующей папки до конца этого сеанса:
filesystem-access-dialog-allow-remember = Разрешить и запомнить
filesystem-access-dialog-allow = Разрешить
