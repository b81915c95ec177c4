volume-controls = Громкость
volume-controls-mute = Без звука
volume-controls-volume = Громкость
