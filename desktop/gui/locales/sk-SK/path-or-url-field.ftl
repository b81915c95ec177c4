path-or-url-field-open-file = Otvoriť súbor
path-or-url-field-open-directory = Otvoriť priečinok
