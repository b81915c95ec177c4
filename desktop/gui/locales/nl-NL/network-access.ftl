network-access-dialog-title = Netwerktoegang gevraagd
network-access-dialog-message = De huidige film probeert verbinding te maken met de volgende host. Wil je dat toestaan?
network-access-dialog-port = (poort { $port })
network-access-dialog-allow = Toestaan
