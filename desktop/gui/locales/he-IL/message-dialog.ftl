message-dialog-root-movie-load-error-title = טעינת הסרט נכשלה
message-dialog-root-movie-load-error-description = לא ניתן היה לפתוח או להוריד את הסרט הזה.
