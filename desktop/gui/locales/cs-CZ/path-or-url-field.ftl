path-or-url-field-open-file = Otevřít soubor
path-or-url-field-open-directory = Otevřít složku
