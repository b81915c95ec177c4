volume-controls = 볼륨 조절
volume-controls-mute = 음소거
volume-controls-volume = 볼륨
