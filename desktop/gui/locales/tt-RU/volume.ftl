volume-controls = Тавыш көче
volume-controls-mute = Тавышсыз
volume-controls-volume = Тавыш көче
