open-url-dialog-title = Відкрити сайт?
open-url-dialog-message = Ролик хоче відкрити такий сайт. Перейти на нього?
open-url-dialog-new-window = Сайт відкриється в новому вікні. Продовжити?
open-url-dialog-open = Відкрити
