volume-controls = Réglage du volume
volume-controls-mute = Couper le son
volume-controls-volume = Volume
