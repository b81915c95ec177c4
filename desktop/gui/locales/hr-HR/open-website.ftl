open-url-dialog-title = Otvoriti web-stranicu?
open-url-dialog-message = Film želi otvoriti sljedeću web-stranicu. Želite li otići na nju?
open-url-dialog-new-window = Otvorit će se u novom prozoru. Jeste li sigurni?
open-url-dialog-open = Otvori
