dialog-ok = אישור
dialog-cancel = ביטול
dialog-show-all-files = הצגת כל הקבצים
