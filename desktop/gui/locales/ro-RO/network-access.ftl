network-access-dialog-title = Cerere de acces la rețea
network-access-dialog-message = Filmul curent încearcă să se conecteze la gazda următoare. Permiți acest lucru?
network-access-dialog-port = (portul { $port })
network-access-dialog-allow = Permite
