network-access-dialog-title = Verkon käyttöoikeuspyyntö
network-access-dialog-message = Nykyinen elokuva yrittää muodostaa yhteyden seuraavaan palvelimeen. Sallitaanko?
network-access-dialog-port = (portti { $port })
network-access-dialog-allow = Salli
