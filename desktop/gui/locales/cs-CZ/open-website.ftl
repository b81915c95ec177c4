open-url-dialog-title = Otevřít web?
open-url-dialog-message = Film chce otevřít následující web. Chcete ho navštívit?
open-url-dialog-new-window = Otevře se v novém okně. Opravdu?
open-url-dialog-open = Otevřít
