volume-controls = Controllo del volume
volume-controls-mute = Disattiva audio
volume-controls-volume = Volume
