network-access-dialog-title = Žiadosť o prístup k sieti
network-access-dialog-message = Aktuálny film sa pokúša pripojiť k nasledujúcemu hostiteľovi. Chcete to povoliť?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Povoliť
