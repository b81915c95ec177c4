network-access-dialog-title = Solicitação de acesso à rede
network-access-dialog-message = O filme atual está tentando se conectar ao host a seguir. Deseja permitir?
network-access-dialog-port = (porta { $port })
network-access-dialog-allow = Permitir
