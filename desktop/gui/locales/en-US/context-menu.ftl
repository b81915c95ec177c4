context-menu-exit-fullscreen = Exit Full Screen
context-menu-smooth-motion = Smooth Motion
context-menu-auto-scale = Lower resolution when slow
context-menu-auto-scale-help = When the game can't keep up, draw it at a lower resolution until it can.
context-menu-softer-edges = Softer edges (faster)
context-menu-softer-edges-help = Smooths edges with fewer samples so the game draws faster. Edges look a little rougher.
context-menu-report = Report a problem
