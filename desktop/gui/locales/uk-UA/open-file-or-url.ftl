open-dialog = Відкрити файл або URL
open-dialog-path = Файл або URL
open-dialog-add-parameter = Додати
open-dialog-remove-parameter = Вилучити
open-dialog-remove-parameters = Вилучити всі
