bookmarks-dialog = จัดการบุ๊กมาร์ก
bookmark-dialog-add = เพิ่มบุ๊กมาร์ก
bookmarks-dialog-no-bookmarks = ยังไม่มีบุ๊กมาร์ก
bookmarks-dialog-name = ชื่อ
