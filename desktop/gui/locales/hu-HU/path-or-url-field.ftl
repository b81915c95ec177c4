path-or-url-field-open-file = Fájl megnyitása
path-or-url-field-open-directory = Mappa megnyitása
