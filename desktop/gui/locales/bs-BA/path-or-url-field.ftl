path-or-url-field-open-file = Otvori datoteku
path-or-url-field-open-directory = Otvori folder
