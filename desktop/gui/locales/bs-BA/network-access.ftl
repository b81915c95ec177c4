network-access-dialog-title = Zahtjev za pristup mreži
network-access-dialog-message = Trenutni film pokušava se povezati sa sljedećim serverom. Želite li to dopustiti?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Dopusti
