filesystem-access-dialog-title = Zahteva za dostop do datotek
filesystem-access-dialog-message = Trenutni film poskuša prebrati naslednjo datoteko. Ali to dovolite?
filesystem-access-dialog-allow-remember-message = Do konca te seje ne sprašuj več za datoteke iz naslednje mape:
filesystem-access-dialog-allow-remember = Dovoli in si zapomni
filesystem-access-dialog-allow = Dovoli
