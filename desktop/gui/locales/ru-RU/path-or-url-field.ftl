path-or-url-field-open-file = Открыть файл
path-or-url-field-open-directory = Открыть папку
