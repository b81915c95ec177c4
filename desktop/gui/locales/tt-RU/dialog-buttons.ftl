dialog-ok = Ярый
dialog-cancel = Баш тарту
dialog-show-all-files = Барлык файлларны күрсәтү
