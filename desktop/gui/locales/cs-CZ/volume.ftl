volume-controls = Ovládání hlasitosti
volume-controls-mute = Ztlumit
volume-controls-volume = Hlasitost
