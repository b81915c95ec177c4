dialog-ok = Гаразд
dialog-cancel = Скасувати
dialog-show-all-files = Показати всі файли
