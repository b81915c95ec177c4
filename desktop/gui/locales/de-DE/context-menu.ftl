context-menu-exit-fullscreen = Vollbild beenden
context-menu-smooth-motion = Flüssige Bewegung
context-menu-auto-scale = Niedrigere Auflösung, wenn es ruckelt
context-menu-auto-scale-help = Wenn das Spiel nicht mithalten kann, wird es mit niedrigerer Auflösung gezeichnet, bis es wieder flüssig läuft.
context-menu-softer-edges = Weichere Kanten (schneller)
context-menu-softer-edges-help = Glättet Kanten mit weniger Abtastungen, damit das Spiel schneller gezeichnet wird. Kanten wirken etwas rauer.
context-menu-report = Problem melden
