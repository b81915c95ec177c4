volume-controls = Volumkontroll
volume-controls-mute = Demp
volume-controls-volume = Volum
