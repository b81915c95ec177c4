open-url-dialog-title = Öppna webbplats?
open-url-dialog-message = Filmen vill öppna följande webbplats. Vill du gå dit?
open-url-dialog-new-window = Den öppnas i ett nytt fönster. Är du säker?
open-url-dialog-open = Öppna
