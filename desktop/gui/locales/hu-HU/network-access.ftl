network-access-dialog-title = Hálózati hozzáférési kérelem
network-access-dialog-message = Az aktuális film a következő gazdagéphez próbál csatlakozni. Engedélyezi?
network-access-dialog-port = ({ $port }. port)
network-access-dialog-allow = Engedélyezés
