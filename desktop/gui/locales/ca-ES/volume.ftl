volume-controls = Control del volum
volume-controls-mute = Silencia
volume-controls-volume = Volum
