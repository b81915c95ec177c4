filesystem-access-dialog-title = Fájlhozzáférési kérelem
filesystem-access-dialog-message = Az aktuális film a következő fájlt próbálja olvasni. Engedélyezi?
filesystem-access-dialog-allow-remember-message = Ne kérdezzen rá újra a következő mappa fájljaira ebben a munkamenetben:
filesystem-access-dialog-allow-remember = Engedélyezés és megjegyzés
filesystem-access-dialog-allow = Engedélyezés
