open-dialog = Отвори датотеку или URL
open-dialog-path = Датотека или URL
open-dialog-add-parameter = Додај
open-dialog-remove-parameter = Уклони
open-dialog-remove-parameters = Уклони све
