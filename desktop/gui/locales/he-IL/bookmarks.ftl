bookmarks-dialog = ניהול סימניות
bookmark-dialog-add = הוספת סימנייה
bookmarks-dialog-no-bookmarks = אין סימניות כרגע
bookmarks-dialog-not-selected = אין מה להציג
bookmarks-dialog-name = שם
bookmarks-dialog-location = מיקום
