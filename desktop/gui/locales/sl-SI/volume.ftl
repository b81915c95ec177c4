volume-controls = Nadzor glasnosti
volume-controls-mute = Utišaj
volume-controls-volume = Glasnost
