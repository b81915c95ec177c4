path-or-url-field-open-file = Файлны ачу
path-or-url-field-open-directory = Папканы ачу
