context-menu-exit-fullscreen = Avslutt fullskjerm
context-menu-smooth-motion = Jevn bevegelse
context-menu-auto-scale = Lavere oppløsning når det går tregt
context-menu-auto-scale-help = Når spillet ikke henger med, tegnes det med lavere oppløsning til det tar seg inn igjen.
context-menu-softer-edges = Mykere kanter (raskere)
context-menu-softer-edges-help = Glatter ut kanter med færre samplinger slik at spillet tegnes raskere. Kantene ser litt grovere ut.
context-menu-report = Rapporter et problem
