language = ภาษา
theme = ธีม
theme-light = สว่าง
theme-dark = มืด
