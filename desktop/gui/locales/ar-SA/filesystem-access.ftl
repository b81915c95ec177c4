filesystem-access-dialog-title = طلب الوصول إلى نظام الملفات
filesystem-access-dialog-message = يحاول الفيلم الحالي قراءة الملف التالي. هل تريد السماح بذلك؟
filesystem-access-dialog-allow-remember-message = عدم السؤال مجددًا عن ملفات المجلد التالي طوال هذه الجلسة:
filesystem-access-dialog-allow-remember = السماح والتذكّر
filesystem-access-dialog-allow = السماح
