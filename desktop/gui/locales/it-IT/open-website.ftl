open-url-dialog-title = Aprire il sito web?
open-url-dialog-message = Il filmato vuole aprire il sito web seguente. Vuoi andarci?
open-url-dialog-new-window = Si aprirà in una nuova finestra. Sei sicuro?
open-url-dialog-open = Apri
