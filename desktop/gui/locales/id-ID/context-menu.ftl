context-menu-exit-fullscreen = Keluar dari Layar Penuh
context-menu-smooth-motion = Gerakan Halus
context-menu-auto-scale = Turunkan resolusi saat lambat
context-menu-auto-scale-help = Saat game tidak bisa mengimbangi, game digambar dengan resolusi lebih rendah sampai bisa mengejar.
context-menu-softer-edges = Tepi lebih halus (lebih cepat)
context-menu-softer-edges-help = Menghaluskan tepi dengan lebih sedikit sampel agar game digambar lebih cepat. Tepi terlihat sedikit lebih kasar.
context-menu-report = Laporkan masalah
