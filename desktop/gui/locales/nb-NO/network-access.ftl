network-access-dialog-title = Forespørsel om nettverkstilgang
network-access-dialog-message = Den gjeldende filmen prøver å koble til følgende vert. Vil du tillate det?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Tillat
