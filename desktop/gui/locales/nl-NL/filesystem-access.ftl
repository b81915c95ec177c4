filesystem-access-dialog-title = Toegang tot bestanden gevraagd
filesystem-access-dialog-message = De huidige film probeert het volgende bestand te lezen. Wil je dat toestaan?
filesystem-access-dialog-allow-remember-message = Niet meer vragen voor bestanden uit de volgende map tijdens deze sessie:
filesystem-access-dialog-allow-remember = Toestaan en onthouden
filesystem-access-dialog-allow = Toestaan
