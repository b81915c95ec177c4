open-url-dialog-title = Otworzyć stronę?
open-url-dialog-message = Film chce otworzyć następującą stronę. Czy chcesz ją odwiedzić?
open-url-dialog-new-window = Otworzy się w nowym oknie. Na pewno?
open-url-dialog-open = Otwórz
