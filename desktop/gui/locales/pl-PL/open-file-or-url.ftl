open-dialog = Otwórz plik lub URL
open-dialog-path = Plik lub URL
open-dialog-add-parameter = Dodaj
open-dialog-remove-parameter = Usuń
open-dialog-remove-parameters = Usuń wszystkie
