volume-controls = Controlo de volume
volume-controls-mute = Silenciar
volume-controls-volume = Volume
