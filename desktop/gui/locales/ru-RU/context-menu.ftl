context-menu-exit-fullscreen = Выйти из полноэкранного режима
context-menu-smooth-motion = Плавное движение
context-menu-auto-scale = Снижать разрешение при тормозах
context-menu-auto-scale-help = Когда игра не успевает, она рисуется в более низком разрешении, пока не догонит.
context-menu-softer-edges = Мягкие края (быстрее)
context-menu-softer-edges-help = Сглаживает края меньшим числом выборок, чтобы игра рисовалась быстрее. Края выглядят чуть грубее.
context-menu-report = Сообщить о проблеме
