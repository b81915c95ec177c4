network-access-dialog-title = Demande d’accès au réseau
network-access-dialog-message = L’animation en cours tente de se connecter à l’hôte suivant. Voulez-vous l’autoriser ?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Autoriser
