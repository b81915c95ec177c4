path-or-url-field-open-file = Apri file
path-or-url-field-open-directory = Apri cartella
