volume-controls = 音量の調整
volume-controls-mute = ミュート
volume-controls-volume = 音量
