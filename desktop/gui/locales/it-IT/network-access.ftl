network-access-dialog-title = Richiesta di accesso alla rete
network-access-dialog-message = Il filmato corrente sta cercando di connettersi all'host seguente. Vuoi consentirlo?
network-access-dialog-port = (porta { $port })
network-access-dialog-allow = Consenti
