context-menu-exit-fullscreen = Ukončit celou obrazovku
context-menu-smooth-motion = Plynulý pohyb
context-menu-auto-scale = Snížit rozlišení při zpomalení
context-menu-auto-scale-help = Když hra nestíhá, vykresluje se v nižším rozlišení, dokud to nedožene.
context-menu-softer-edges = Měkčí okraje (rychlejší)
context-menu-softer-edges-help = Vyhlazuje okraje menším počtem vzorků, aby se hra vykreslovala rychleji. Okraje vypadají trochu hrubší.
context-menu-report = Nahlásit problém
