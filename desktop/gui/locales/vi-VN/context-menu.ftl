context-menu-exit-fullscreen = Thoát toàn màn hình
context-menu-smooth-motion = Chuyển động mượt
context-menu-auto-scale = Giảm độ phân giải khi chậm
context-menu-auto-scale-help = Khi trò chơi không theo kịp, nó được vẽ ở độ phân giải thấp hơn cho đến khi theo kịp.
context-menu-softer-edges = Viền mềm hơn (nhanh hơn)
context-menu-softer-edges-help = Làm mịn viền với ít mẫu hơn để trò chơi vẽ nhanh hơn. Viền trông hơi thô hơn một chút.
context-menu-report = Báo cáo sự cố
