filesystem-access-dialog-title = Zugriff auf das Dateisystem angefordert
filesystem-access-dialog-message = Der aktuelle Film versucht, die folgende Datei zu lesen. Möchtest du das erlauben?
filesystem-access-dialog-allow-remember-message = Für Dateien aus dem folgenden Ordner bis zum Ende dieser Sitzung nicht mehr fragen:
filesystem-access-dialog-allow-remember = Erlauben und merken
filesystem-access-dialog-allow = Erlauben
