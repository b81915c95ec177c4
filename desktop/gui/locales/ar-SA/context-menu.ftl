context-menu-exit-fullscreen = الخروج من ملء الشاشة
context-menu-smooth-motion = حركة سلسة
context-menu-auto-scale = خفض الدقة عند البطء
context-menu-auto-scale-help = عندما لا تستطيع اللعبة مواكبة السرعة، تُرسم بدقة أقل حتى تستعيد سرعتها.
context-menu-softer-edges = حواف أنعم (أسرع)
context-menu-softer-edges-help = تنعيم الحواف بعدد أقل من العينات لتُرسم اللعبة أسرع. ستبدو الحواف أخشن قليلًا.
context-menu-report = الإبلاغ عن مشكلة
