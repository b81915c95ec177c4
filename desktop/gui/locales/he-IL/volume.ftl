volume-controls = בקרת עוצמת שמע
volume-controls-mute = השתקה
volume-controls-volume = עוצמת שמע
