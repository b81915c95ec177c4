network-access-dialog-title = Žádost o přístup k síti
network-access-dialog-message = Aktuální film se pokouší připojit k následujícímu hostiteli. Chcete to povolit?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Povolit
