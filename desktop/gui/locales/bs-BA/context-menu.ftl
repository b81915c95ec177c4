context-menu-exit-fullscreen = Izađi iz cijelog ekrana
context-menu-smooth-motion = Glatko kretanje
context-menu-auto-scale = Smanji razlučivost kad je sporo
context-menu-auto-scale-help = Kad igra ne stiže, crta se u nižoj razlučivosti dok ne sustigne.
context-menu-softer-edges = Mekši rubovi (brže)
context-menu-softer-edges-help = Zaglađuje rubove s manje uzoraka kako bi se igra brže crtala. Rubovi izgledaju malo grublje.
context-menu-report = Prijavi problem
