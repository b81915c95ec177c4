network-access-dialog-title = Запит доступу до мережі
network-access-dialog-message = Поточний ролик намагається під’єднатися до такого вузла. Дозволити?
network-access-dialog-port = (порт { $port })
network-access-dialog-allow = Дозволити
