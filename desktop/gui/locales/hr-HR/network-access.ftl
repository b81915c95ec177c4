network-access-dialog-title = Zahtjev za pristup mreži
network-access-dialog-message = Trenutačni film pokušava se povezati sa sljedećim poslužiteljem. Želite li to dopustiti?
network-access-dialog-port = (priključak { $port })
network-access-dialog-allow = Dopusti
