open-dialog = Файлны яки URL-ны ачу
open-dialog-path = Файл яки URL
open-dialog-add-parameter = Өстәү
open-dialog-remove-parameter = Бетерү
open-dialog-remove-parameters = Барысын да бетерү
