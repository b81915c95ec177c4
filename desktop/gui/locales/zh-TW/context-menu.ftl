context-menu-exit-fullscreen = 結束全螢幕
context-menu-smooth-motion = 流暢動態
context-menu-auto-scale = 緩慢時降低解析度
context-menu-auto-scale-help = 當遊戲跟不上時，先以較低的解析度繪製，直到恢復順暢。
context-menu-softer-edges = 較柔和的邊緣（較快）
context-menu-softer-edges-help = 以較少的取樣平滑邊緣，讓遊戲繪製得更快。邊緣會稍微粗糙一些。
context-menu-report = 回報問題
