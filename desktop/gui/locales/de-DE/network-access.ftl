network-access-dialog-title = Netzwerkzugriff angefordert
network-access-dialog-message = Der aktuelle Film versucht, sich mit dem folgenden Host zu verbinden. Möchtest du das erlauben?
network-access-dialog-port = (Port { $port })
network-access-dialog-allow = Erlauben
