open-dialog = Otvori datoteku ili URL
open-dialog-path = Datoteka ili URL
open-dialog-add-parameter = Dodaj
open-dialog-remove-parameter = Ukloni
open-dialog-remove-parameters = Ukloni sve
