open-url-dialog-title = Otvoriti veb-sajt?
open-url-dialog-message = Film želi da otvori sledeći veb-sajt. Želite li da odete tamo?
open-url-dialog-new-window = Otvoriće se u novom prozoru. Da li ste sigurni?
open-url-dialog-open = Otvori
