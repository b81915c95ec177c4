volume-controls = Volymkontroll
volume-controls-mute = Ljud av
volume-controls-volume = Volym
