open-url-dialog-title = Åpne nettsted?
open-url-dialog-message = Filmen vil åpne følgende nettsted. Vil du gå dit?
open-url-dialog-new-window = Det åpnes i et nytt vindu. Er du sikker?
open-url-dialog-open = Åpne
