open-url-dialog-title = Website openen?
open-url-dialog-message = De film wil de volgende website openen. Wil je daarheen?
open-url-dialog-new-window = Deze opent in een nieuw venster. Weet je het zeker?
open-url-dialog-open = Openen
