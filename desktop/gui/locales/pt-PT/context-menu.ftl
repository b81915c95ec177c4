context-menu-exit-fullscreen = Sair do ecrã inteiro
context-menu-smooth-motion = Movimento suave
context-menu-auto-scale = Reduzir a resolução quando estiver lento
context-menu-auto-scale-help = Quando o jogo não conseguir acompanhar, é desenhado com uma resolução menor até recuperar.
context-menu-softer-edges = Contornos mais suaves (mais rápido)
context-menu-softer-edges-help = Suaviza os contornos com menos amostras para que o jogo seja desenhado mais depressa. Os contornos ficam um pouco mais ásperos.
context-menu-report = Comunicar um problema
