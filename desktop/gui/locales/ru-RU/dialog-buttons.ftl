dialog-ok = ОК
dialog-cancel = Отмена
dialog-show-all-files = Показать все файлы
