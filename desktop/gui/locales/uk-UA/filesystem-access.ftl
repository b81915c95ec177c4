filesystem-access-dialog-title = Запит доступу до файлів
filesystem-access-dialog-message = Поточний ролик намагається прочитати такий файл. Дозволити?
filesystem-access-dialog-allow-remember-message = Більше не питати про файли з такої теки до кінця цього сеансу:
filesystem-access-dialog-allow-remember = Дозволити й запам’ятати
filesystem-access-dialog-allow = Дозволити
