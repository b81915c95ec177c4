context-menu-exit-fullscreen = Izađi iz celog ekrana
context-menu-smooth-motion = Glatko kretanje
context-menu-auto-scale = Smanji rezoluciju kad je sporo
context-menu-auto-scale-help = Kad igra ne stiže, crta se u nižoj rezoluciji dok ne sustigne.
context-menu-softer-edges = Mekše ivice (brže)
context-menu-softer-edges-help = Zaglađuje ivice sa manje uzoraka kako bi se igra brže crtala. Ivice izgledaju malo grublje.
context-menu-report = Prijavi problem
