open-dialog = Avaa tiedosto tai URL
open-dialog-path = Tiedosto tai URL
open-dialog-add-parameter = Lisää
open-dialog-remove-parameter = Poista
open-dialog-remove-parameters = Poista kaikki
