filesystem-access-dialog-title = בקשת גישה למערכת הקבצים
filesystem-access-dialog-message = הסרט הנוכחי מנסה לקרוא את הקובץ הבא. לאפשר זאת?
filesystem-access-dialog-allow-remember-message = לא לשאול שוב על קבצים מהתיקייה הבאה עד סוף ההפעלה הזאת:
filesystem-access-dialog-allow-remember = לאפשר ולזכור
filesystem-access-dialog-allow = לאפשר
