open-url-dialog-title = Открыть сайт?
open-url-dialog-message = Ролик хочет открыть следующий сайт. Перейти на него?
open-url-dialog-new-window = Сайт откроется в новом окне. Продолжить?
open-url-dialog-open = Открыть
