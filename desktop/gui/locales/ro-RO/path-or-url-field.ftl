path-or-url-field-open-file = Deschide fișier
path-or-url-field-open-directory = Deschide dosar
