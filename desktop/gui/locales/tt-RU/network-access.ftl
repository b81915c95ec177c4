network-access-dialog-title = Челтәргә керү сорала
network-access-dialog-message = Хәзерге фильм түбәндәге серверга тоташырга тырыша. Рөхсәт итәсезме?
network-access-dialog-port = (порт { $port })
network-access-dialog-allow = Рөхсәт итү
