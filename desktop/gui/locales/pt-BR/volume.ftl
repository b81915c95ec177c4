volume-controls = Controle de volume
volume-controls-mute = Silenciar
volume-controls-volume = Volume
