context-menu-exit-fullscreen = Esci da schermo intero
context-menu-smooth-motion = Movimento fluido
context-menu-auto-scale = Riduci la risoluzione se è lento
context-menu-auto-scale-help = Quando il gioco non riesce a stare al passo, viene disegnato a una risoluzione più bassa finché non ci riesce.
context-menu-softer-edges = Bordi più morbidi (più veloce)
context-menu-softer-edges-help = Smussa i bordi con meno campioni, così il gioco viene disegnato più in fretta. I bordi appaiono un po' più ruvidi.
context-menu-report = Segnala un problema
