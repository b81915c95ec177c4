volume-controls = Regulacja głośności
volume-controls-mute = Wycisz
volume-controls-volume = Głośność
