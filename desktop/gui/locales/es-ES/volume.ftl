volume-controls = Control de volumen
volume-controls-mute = Silenciar
volume-controls-volume = Volumen
