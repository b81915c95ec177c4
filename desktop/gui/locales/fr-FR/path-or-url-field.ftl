path-or-url-field-open-file = Ouvrir un fichier
path-or-url-field-open-directory = Ouvrir un dossier
