volume-controls = 音量控制
volume-controls-mute = 静音
volume-controls-volume = 音量
