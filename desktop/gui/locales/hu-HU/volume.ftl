volume-controls = Hangerő-szabályzó
volume-controls-mute = Némítás
volume-controls-volume = Hangerő
