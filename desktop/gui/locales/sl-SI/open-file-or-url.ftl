open-dialog = Odpri datoteko ali URL
open-dialog-path = Datoteka ali URL
open-dialog-add-parameter = Dodaj
open-dialog-remove-parameter = Odstrani
open-dialog-remove-parameters = Odstrani vse
