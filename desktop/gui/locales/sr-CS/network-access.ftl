network-access-dialog-title = Zahtev za pristup mreži
network-access-dialog-message = Trenutni film pokušava da se poveže sa sledećim serverom. Želite li da to dozvolite?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Dozvoli
