open-dialog = Fájl vagy URL megnyitása
open-dialog-path = Fájl vagy URL
open-dialog-add-parameter = Hozzáadás
open-dialog-remove-parameter = Eltávolítás
open-dialog-remove-parameters = Összes eltávolítása
