open-dialog = Deschide fișier sau URL
open-dialog-path = Fișier sau URL
open-dialog-add-parameter = Adaugă
open-dialog-remove-parameter = Elimină
open-dialog-remove-parameters = Elimină tot
