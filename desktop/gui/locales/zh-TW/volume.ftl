volume-controls = 音量控制
volume-controls-mute = 靜音
volume-controls-volume = 音量
