volume-controls = Lautstärkeregler
volume-controls-mute = Stumm
volume-controls-volume = Lautstärke
