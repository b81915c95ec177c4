filesystem-access-dialog-title = Tiedostojen käyttöoikeuspyyntö
filesystem-access-dialog-message = Nykyinen elokuva yrittää lukea seuraavan tiedoston. Sallitaanko?
filesystem-access-dialog-allow-remember-message = Älä kysy uudelleen seuraavan kansion tiedostoista tämän istunnon aikana:
filesystem-access-dialog-allow-remember = Salli ja muista
filesystem-access-dialog-allow = Salli
