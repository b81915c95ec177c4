about-pennon = เกี่ยวกับ Fraymark Engine
about-pennon-version = รุ่น
about-pennon-licenses = สัญญาอนุญาต
