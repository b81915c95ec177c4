path-or-url-field-open-file = Åpne fil
path-or-url-field-open-directory = Åpne mappe
