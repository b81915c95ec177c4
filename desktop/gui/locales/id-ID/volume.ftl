volume-controls = Kontrol volume
volume-controls-mute = Bisukan
volume-controls-volume = Volume
