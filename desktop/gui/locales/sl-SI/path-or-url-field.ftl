path-or-url-field-open-file = Odpri datoteko
path-or-url-field-open-directory = Odpri mapo
