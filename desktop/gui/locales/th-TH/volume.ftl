volume-controls = ควบคุมระดับเสียง
volume-controls-mute = ปิดเสียง
volume-controls-volume = ระดับเสียง
