open-url-dialog-title = Megnyitja a weboldalt?
open-url-dialog-message = A film a következő weboldalt szeretné megnyitni. Odalátogat?
open-url-dialog-new-window = Új ablakban nyílik meg. Biztos benne?
open-url-dialog-open = Megnyitás
