network-access-dialog-title = Zahteva za dostop do omrežja
network-access-dialog-message = Trenutni film se poskuša povezati z naslednjim gostiteljem. Ali to dovolite?
network-access-dialog-port = (vrata { $port })
network-access-dialog-allow = Dovoli
