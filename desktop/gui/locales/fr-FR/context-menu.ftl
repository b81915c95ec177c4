context-menu-exit-fullscreen = Quitter le plein écran
context-menu-smooth-motion = Mouvement fluide
context-menu-auto-scale = Baisser la résolution en cas de lenteur
context-menu-auto-scale-help = Quand le jeu n’arrive pas à suivre, il est dessiné à une résolution plus basse jusqu’à ce qu’il y parvienne.
context-menu-softer-edges = Bords plus doux (plus rapide)
context-menu-softer-edges-help = Lisse les bords avec moins d’échantillons pour que le jeu se dessine plus vite. Les bords paraissent un peu plus irréguliers.
context-menu-report = Signaler un problème
