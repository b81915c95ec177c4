open-dialog = Открыть файл или URL
open-dialog-path = Файл или URL
open-dialog-add-parameter = Добавить
open-dialog-remove-parameter = Удалить
open-dialog-remove-parameters = Удалить все
