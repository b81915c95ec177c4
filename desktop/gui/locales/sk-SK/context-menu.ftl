context-menu-exit-fullscreen = Ukončiť celú obrazovku
context-menu-smooth-motion = Plynulý pohyb
context-menu-auto-scale = Znížiť rozlíšenie pri spomalení
context-menu-auto-scale-help = Keď hra nestíha, vykresľuje sa v nižšom rozlíšení, kým to nedobehne.
context-menu-softer-edges = Mäkšie okraje (rýchlejšie)
context-menu-softer-edges-help = Vyhladzuje okraje menším počtom vzoriek, aby sa hra vykresľovala rýchlejšie. Okraje vyzerajú trochu hrubšie.
context-menu-report = Nahlásiť problém
