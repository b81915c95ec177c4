path-or-url-field-open-file = Abrir archivo
path-or-url-field-open-directory = Abrir carpeta
