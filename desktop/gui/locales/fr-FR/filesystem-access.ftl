filesystem-access-dialog-title = Demande d’accès aux fichiers
filesystem-access-dialog-message = L’animation en cours tente de lire le fichier suivant. Voulez-vous l’autoriser ?
filesystem-access-dialog-allow-remember-message = Ne plus demander pour les fichiers du dossier suivant jusqu’à la fin de cette session :
filesystem-access-dialog-allow-remember = Autoriser et mémoriser
filesystem-access-dialog-allow = Autoriser
