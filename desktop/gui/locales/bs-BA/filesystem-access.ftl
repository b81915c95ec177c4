filesystem-access-dialog-title = Zahtjev za pristup datotekama
filesystem-access-dialog-message = Trenutni film pokušava pročitati sljedeću datoteku. Želite li to dopustiti?
filesystem-access-dialog-allow-remember-message = Ne pitaj ponovno za datoteke iz sljedećeg foldera do kraja ove sesije:
filesystem-access-dialog-allow-remember = Dopusti i zapamti
filesystem-access-dialog-allow = Dopusti
