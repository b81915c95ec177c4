volume-controls = Ses denetimleri
volume-controls-mute = Sesi kapat
volume-controls-volume = Ses düzeyi
