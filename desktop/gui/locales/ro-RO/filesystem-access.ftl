filesystem-access-dialog-title = Cerere de acces la fișiere
filesystem-access-dialog-message = Filmul curent încearcă să citească fișierul următor. Permiți acest lucru?
filesystem-access-dialog-allow-remember-message = Nu mai întreba despre fișierele din dosarul următor până la sfârșitul acestei sesiuni:
filesystem-access-dialog-allow-remember = Permite și ține minte
filesystem-access-dialog-allow = Permite
