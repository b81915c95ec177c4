context-menu-exit-fullscreen = Salir de pantalla completa
context-menu-smooth-motion = Movimiento suave
context-menu-auto-scale = Bajar la resolución si va lento
context-menu-auto-scale-help = Cuando el juego no da abasto, se dibuja a menor resolución hasta que se recupera.
context-menu-softer-edges = Bordes más suaves (más rápido)
context-menu-softer-edges-help = Suaviza los bordes con menos muestras para que el juego se dibuje más rápido. Los bordes se ven algo más ásperos.
context-menu-report = Informar de un problema
