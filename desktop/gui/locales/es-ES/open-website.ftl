open-url-dialog-title = ¿Abrir sitio web?
open-url-dialog-message = La película quiere abrir el siguiente sitio web. ¿Quieres ir?
open-url-dialog-new-window = Se abrirá en una ventana nueva. ¿Seguro?
open-url-dialog-open = Abrir
