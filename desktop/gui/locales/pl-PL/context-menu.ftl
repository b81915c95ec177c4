context-menu-exit-fullscreen = Zakończ pełny ekran
context-menu-smooth-motion = Płynny ruch
context-menu-auto-scale = Niższa rozdzielczość przy spowolnieniach
context-menu-auto-scale-help = Gdy gra nie nadąża, jest rysowana w niższej rozdzielczości, dopóki nie nadrobi.
context-menu-softer-edges = Łagodniejsze krawędzie (szybciej)
context-menu-softer-edges-help = Wygładza krawędzie mniejszą liczbą próbek, by gra rysowała się szybciej. Krawędzie wyglądają nieco szorstko.
context-menu-report = Zgłoś problem
