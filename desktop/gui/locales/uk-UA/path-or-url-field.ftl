path-or-url-field-open-file = Відкрити файл
path-or-url-field-open-directory = Відкрити теку
