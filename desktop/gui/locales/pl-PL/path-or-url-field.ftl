path-or-url-field-open-file = Otwórz plik
path-or-url-field-open-directory = Otwórz folder
