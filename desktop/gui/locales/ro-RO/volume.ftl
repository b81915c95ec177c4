volume-controls = Controlul volumului
volume-controls-mute = Fără sunet
volume-controls-volume = Volum
