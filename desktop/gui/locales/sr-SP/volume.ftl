volume-controls = Контрола јачине звука
volume-controls-mute = Искључи звук
volume-controls-volume = Јачина звука
