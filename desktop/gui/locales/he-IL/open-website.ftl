open-url-dialog-title = לפתוח אתר?
open-url-dialog-message = הסרט רוצה לפתוח את האתר הבא. לעבור אליו?
open-url-dialog-new-window = האתר ייפתח בחלון חדש. להמשיך?
open-url-dialog-open = פתיחה
