path-or-url-field-open-file = Öppna fil
path-or-url-field-open-directory = Öppna mapp
