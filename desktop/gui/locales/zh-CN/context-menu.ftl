context-menu-exit-fullscreen = 退出全屏
context-menu-smooth-motion = 平滑运动
context-menu-auto-scale = 卡顿时降低分辨率
context-menu-auto-scale-help = 当游戏跟不上时，以较低的分辨率绘制，直到恢复流畅。
context-menu-softer-edges = 更柔和的边缘（更快）
context-menu-softer-edges-help = 用更少的采样平滑边缘，使游戏绘制得更快。边缘会略显粗糙。
context-menu-report = 报告问题
