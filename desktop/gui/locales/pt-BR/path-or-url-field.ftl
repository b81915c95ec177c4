path-or-url-field-open-file = Abrir arquivo
path-or-url-field-open-directory = Abrir pasta
