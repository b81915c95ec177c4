context-menu-exit-fullscreen = ออกจากโหมดเต็มจอ
context-menu-smooth-motion = การเคลื่อนไหวที่ลื่นไหล
context-menu-report = รายงานปัญหา
