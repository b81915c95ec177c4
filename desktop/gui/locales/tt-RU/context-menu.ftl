context-menu-exit-fullscreen = Тулы экраннан чыгу
context-menu-smooth-motion = Шома хәрәкәт
context-menu-auto-scale = Акрынайганда ачыклыкны киметү
context-menu-auto-scale-help = Уен өлгермәгәндә, ул куып җиткәнче түбәнрәк ачыклык белән ясала.
context-menu-softer-edges = Йомшаграк читләр (тизрәк)
context-menu-softer-edges-help = Уен тизрәк ясалсын өчен, читләрне азрак үрнәк белән шомарта. Читләр бераз тупасрак күренә.
context-menu-report = Проблема турында хәбәр итү
