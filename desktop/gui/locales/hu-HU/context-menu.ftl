context-menu-exit-fullscreen = Kilépés a teljes képernyőből
context-menu-smooth-motion = Egyenletes mozgás
context-menu-auto-scale = Kisebb felbontás lassuláskor
context-menu-auto-scale-help = Ha a játék nem bírja a tempót, kisebb felbontással rajzolódik, amíg utol nem éri magát.
context-menu-softer-edges = Lágyabb élek (gyorsabb)
context-menu-softer-edges-help = Kevesebb mintával simítja az éleket, így a játék gyorsabban rajzolódik. Az élek kicsit durvábbnak látszanak.
context-menu-report = Probléma jelentése
