context-menu-exit-fullscreen = Sair da tela cheia
context-menu-smooth-motion = Movimento suave
context-menu-auto-scale = Reduzir a resolução quando estiver lento
context-menu-auto-scale-help = Quando o jogo não conseguir acompanhar, ele é desenhado em resolução menor até se recuperar.
context-menu-softer-edges = Bordas mais suaves (mais rápido)
context-menu-softer-edges-help = Suaviza as bordas com menos amostras para o jogo ser desenhado mais rápido. As bordas ficam um pouco mais ásperas.
context-menu-report = Relatar um problema
