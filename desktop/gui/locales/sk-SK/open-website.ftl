open-url-dialog-title = Otvoriť webovú stránku?
open-url-dialog-message = Film chce otvoriť nasledujúcu webovú stránku. Chcete ju navštíviť?
open-url-dialog-new-window = Otvorí sa v novom okne. Naozaj?
open-url-dialog-open = Otvoriť
