volume-controls = Гучність
volume-controls-mute = Без звуку
volume-controls-volume = Гучність
