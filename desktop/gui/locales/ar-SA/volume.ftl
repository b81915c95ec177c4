volume-controls = التحكم في الصوت
volume-controls-mute = كتم الصوت
volume-controls-volume = مستوى الصوت
