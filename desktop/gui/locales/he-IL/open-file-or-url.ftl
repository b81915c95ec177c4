open-dialog = פתיחת קובץ או כתובת URL
open-dialog-path = קובץ או כתובת URL
open-dialog-add-parameter = הוספה
open-dialog-remove-parameter = הסרה
open-dialog-remove-parameters = הסרת הכול
