context-menu-exit-fullscreen = Avsluta helskärm
context-menu-smooth-motion = Mjuka rörelser
context-menu-auto-scale = Sänk upplösningen när det går långsamt
context-menu-auto-scale-help = När spelet inte hinner med ritas det i lägre upplösning tills det kommer ikapp.
context-menu-softer-edges = Mjukare kanter (snabbare)
context-menu-softer-edges-help = Jämnar ut kanter med färre samplingar så att spelet ritas snabbare. Kanterna ser lite grövre ut.
context-menu-report = Rapportera ett problem
