message-dialog-root-movie-load-error-title = فشل تحميل الفيلم
message-dialog-root-movie-load-error-description = تعذّر فتح هذا الفيلم أو تنزيله.
