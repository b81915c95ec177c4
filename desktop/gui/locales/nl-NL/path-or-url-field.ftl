path-or-url-field-open-file = Bestand openen
path-or-url-field-open-directory = Map openen
