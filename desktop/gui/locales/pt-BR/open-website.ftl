open-url-dialog-title = Abrir site?
open-url-dialog-message = O filme quer abrir o site a seguir. Deseja ir até lá?
open-url-dialog-new-window = Ele será aberto em uma nova janela. Tem certeza?
open-url-dialog-open = Abrir
