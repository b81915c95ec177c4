path-or-url-field-open-file = Buka Berkas
path-or-url-field-open-directory = Buka Folder
