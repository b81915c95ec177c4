open-url-dialog-title = Abrir site?
open-url-dialog-message = O filme quer abrir o site seguinte. Pretende ir até lá?
open-url-dialog-new-window = Será aberto numa nova janela. Tem a certeza?
open-url-dialog-open = Abrir
