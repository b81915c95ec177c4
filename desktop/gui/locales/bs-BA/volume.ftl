volume-controls = Upravljanje glasnoćom
volume-controls-mute = Utišaj
volume-controls-volume = Glasnoća
