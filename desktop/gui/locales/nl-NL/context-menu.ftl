context-menu-exit-fullscreen = Volledig scherm verlaten
context-menu-smooth-motion = Vloeiende beweging
context-menu-auto-scale = Lagere resolutie als het traag gaat
context-menu-auto-scale-help = Als het spel het niet bijhoudt, wordt het met een lagere resolutie getekend tot het weer bij is.
context-menu-softer-edges = Zachtere randen (sneller)
context-menu-softer-edges-help = Maakt randen glad met minder samples, zodat het spel sneller tekent. Randen zien er iets ruwer uit.
context-menu-report = Een probleem melden
