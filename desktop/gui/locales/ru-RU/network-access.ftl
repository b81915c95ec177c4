network-access-dialog-title = Запрос доступа к сети
network-access-dialog-message = Текущий ролик пытается подключиться к следующему узлу. Разрешить?
network-access-dialog-port = (порт { $port })
network-access-dialog-allow = Разрешить
