context-menu-exit-fullscreen = Tam ekrandan çık
context-menu-smooth-motion = Akıcı hareket
context-menu-auto-scale = Yavaşlayınca çözünürlüğü düşür
context-menu-auto-scale-help = Oyun yetişemediğinde, yeniden yetişene kadar daha düşük çözünürlükte çizilir.
context-menu-softer-edges = Daha yumuşak kenarlar (daha hızlı)
context-menu-softer-edges-help = Kenarları daha az örnekle yumuşatır, böylece oyun daha hızlı çizilir. Kenarlar biraz daha pürüzlü görünür.
context-menu-report = Sorun bildir
