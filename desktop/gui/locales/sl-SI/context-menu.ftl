context-menu-exit-fullscreen = Zapusti celozaslonski način
context-menu-smooth-motion = Gladko gibanje
context-menu-auto-scale = Nižja ločljivost, ko je počasno
context-menu-auto-scale-help = Ko igra ne dohaja, se riše v nižji ločljivosti, dokler ne ujame koraka.
context-menu-softer-edges = Mehkejši robovi (hitreje)
context-menu-softer-edges-help = Zgladi robove z manj vzorci, da se igra hitreje riše. Robovi so videti malo bolj grobi.
context-menu-report = Prijavi težavo
