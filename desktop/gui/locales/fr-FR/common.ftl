language-name = Français (France)
start = Démarrer
save = Enregistrer
cancel = Annuler
remove = Supprimer
enable = Activer
disable = Désactiver
