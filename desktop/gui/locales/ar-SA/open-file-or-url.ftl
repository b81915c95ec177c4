open-dialog = فتح ملف أو عنوان URL
open-dialog-path = ملف أو عنوان URL
open-dialog-add-parameter = إضافة
open-dialog-remove-parameter = إزالة
open-dialog-remove-parameters = إزالة الكل
