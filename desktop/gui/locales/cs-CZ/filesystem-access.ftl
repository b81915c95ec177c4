filesystem-access-dialog-title = Žádost o přístup k souborům
filesystem-access-dialog-message = Aktuální film se pokouší číst následující soubor. Chcete to povolit?
filesystem-access-dialog-allow-remember-message = Až do konce této relace se už neptat na soubory z následující složky:
filesystem-access-dialog-allow-remember = Povolit a zapamatovat
filesystem-access-dialog-allow = Povolit
