context-menu-exit-fullscreen = Вийти з повноекранного режиму
context-menu-smooth-motion = Плавний рух
context-menu-auto-scale = Знижувати роздільність, коли гальмує
context-menu-auto-scale-help = Коли гра не встигає, вона малюється з нижчою роздільністю, доки не наздожене.
context-menu-softer-edges = М’якші краї (швидше)
context-menu-softer-edges-help = Згладжує краї меншою кількістю вибірок, щоб гра малювалася швидше. Краї виглядають трохи грубіше.
context-menu-report = Повідомити про проблему
