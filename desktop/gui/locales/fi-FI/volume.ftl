volume-controls = Äänenvoimakkuus
volume-controls-mute = Mykistä
volume-controls-volume = Voimakkuus
