context-menu-exit-fullscreen = Poistu koko näytöstä
context-menu-smooth-motion = Sulava liike
context-menu-auto-scale = Pienempi tarkkuus hidastellessa
context-menu-auto-scale-help = Kun peli ei pysy tahdissa, se piirretään pienemmällä tarkkuudella, kunnes se ehtii taas mukaan.
context-menu-softer-edges = Pehmeämmät reunat (nopeampi)
context-menu-softer-edges-help = Tasoittaa reunat vähemmillä näytteillä, jotta peli piirtyy nopeammin. Reunat näyttävät hieman karheammilta.
context-menu-report = Ilmoita ongelmasta
