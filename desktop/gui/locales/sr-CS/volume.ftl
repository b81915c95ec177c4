volume-controls = Kontrola jačine zvuka
volume-controls-mute = Isključi zvuk
volume-controls-volume = Jačina zvuka
