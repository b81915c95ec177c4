language-name = Deutsch
start = Starten
save = Speichern
cancel = Abbrechen
remove = Entfernen
enable = Aktivieren
disable = Deaktivieren
