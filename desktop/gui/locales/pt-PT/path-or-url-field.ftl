path-or-url-field-open-file = Abrir ficheiro
path-or-url-field-open-directory = Abrir pasta
