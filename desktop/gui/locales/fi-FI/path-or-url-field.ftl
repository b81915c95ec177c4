path-or-url-field-open-file = Avaa tiedosto
path-or-url-field-open-directory = Avaa kansio
