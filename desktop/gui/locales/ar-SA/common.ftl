language-name = العربية
start = بدء
save = حفظ
cancel = إلغاء
remove = إزالة
enable = تفعيل
disable = تعطيل
