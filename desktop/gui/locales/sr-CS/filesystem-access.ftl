filesystem-access-dialog-title = Zahtev za pristup datotekama
filesystem-access-dialog-message = Trenutni film pokušava da pročita sledeću datoteku. Želite li da to dozvolite?
filesystem-access-dialog-allow-remember-message = Ne pitaj ponovo za datoteke iz sledeće fascikle do kraja ove sesije:
filesystem-access-dialog-allow-remember = Dozvoli i zapamti
filesystem-access-dialog-allow = Dozvoli
