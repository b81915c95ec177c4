open-url-dialog-title = Deschizi site-ul?
open-url-dialog-message = Filmul vrea să deschidă site-ul următor. Vrei să mergi acolo?
open-url-dialog-new-window = Se va deschide într-o fereastră nouă. Ești sigur?
open-url-dialog-open = Deschide
