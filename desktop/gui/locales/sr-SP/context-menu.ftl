context-menu-exit-fullscreen = Изађи из целог екрана
context-menu-smooth-motion = Глатко кретање
context-menu-auto-scale = Смањи резолуцију кад је споро
context-menu-auto-scale-help = Кад игра не стиже, црта се у нижој резолуцији док не сустигне.
context-menu-softer-edges = Мекше ивице (брже)
context-menu-softer-edges-help = Заглађује ивице са мање узорака како би се игра брже цртала. Ивице изгледају мало грубље.
context-menu-report = Пријави проблем
