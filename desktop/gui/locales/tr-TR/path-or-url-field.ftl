path-or-url-field-open-file = Dosya aç
path-or-url-field-open-directory = Klasör aç
