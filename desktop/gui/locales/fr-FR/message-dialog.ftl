message-dialog-root-movie-load-error-title = Échec du chargement de l’animation
message-dialog-root-movie-load-error-description = Impossible d’ouvrir ou de télécharger cette animation.
