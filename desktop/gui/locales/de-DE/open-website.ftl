open-url-dialog-title = Website öffnen?
open-url-dialog-message = Der Film möchte die folgende Website öffnen. Möchtest du dorthin wechseln?
open-url-dialog-new-window = Sie wird in einem neuen Fenster geöffnet. Bist du sicher?
open-url-dialog-open = Öffnen
