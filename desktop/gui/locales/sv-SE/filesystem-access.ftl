filesystem-access-dialog-title = Begäran om filåtkomst
filesystem-access-dialog-message = Den aktuella filmen försöker läsa följande fil. Vill du tillåta det?
filesystem-access-dialog-allow-remember-message = Fråga inte igen om filer från följande mapp under den här sessionen:
filesystem-access-dialog-allow-remember = Tillåt och kom ihåg
filesystem-access-dialog-allow = Tillåt
