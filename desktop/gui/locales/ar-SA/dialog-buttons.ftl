dialog-ok = موافق
dialog-cancel = إلغاء
dialog-show-all-files = عرض كل الملفات
