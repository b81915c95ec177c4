quality = คุณภาพ
quality-low = ต่ำ
quality-medium = ปานกลาง
quality-high = สูง
