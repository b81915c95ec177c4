volume-controls = Điều chỉnh âm lượng
volume-controls-mute = Tắt tiếng
volume-controls-volume = Âm lượng
