volume-controls = Volumeregeling
volume-controls-mute = Dempen
volume-controls-volume = Volume
