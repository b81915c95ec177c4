volume-controls = Ovládanie hlasitosti
volume-controls-mute = Stlmiť
volume-controls-volume = Hlasitosť
