open-url-dialog-title = Ouvrir le site web ?
open-url-dialog-message = L’animation veut ouvrir le site web suivant. Voulez-vous y aller ?
open-url-dialog-new-window = Il s’ouvrira dans une nouvelle fenêtre. Êtes-vous sûr ?
open-url-dialog-open = Ouvrir
