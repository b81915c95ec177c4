open-dialog = Otvoriť súbor alebo URL
open-dialog-path = Súbor alebo URL
open-dialog-add-parameter = Pridať
open-dialog-remove-parameter = Odstrániť
open-dialog-remove-parameters = Odstrániť všetky
