network-access-dialog-title = Pedido de acesso à rede
network-access-dialog-message = O filme atual está a tentar ligar-se ao servidor seguinte. Pretende permitir?
network-access-dialog-port = (porta { $port })
network-access-dialog-allow = Permitir
