open-url-dialog-title = Odprem spletno mesto?
open-url-dialog-message = Film želi odpreti naslednje spletno mesto. Ali ga želite obiskati?
open-url-dialog-new-window = Odprlo se bo v novem oknu. Ste prepričani?
open-url-dialog-open = Odpri
