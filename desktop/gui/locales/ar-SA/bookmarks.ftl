bookmarks-dialog = إدارة الإشارات المرجعية
bookmark-dialog-add = إضافة إشارة مرجعية
bookmarks-dialog-no-bookmarks = لا توجد إشارات مرجعية حاليًا
bookmarks-dialog-not-selected = لا شيء لعرضه
bookmarks-dialog-name = الاسم
bookmarks-dialog-location = الموقع
