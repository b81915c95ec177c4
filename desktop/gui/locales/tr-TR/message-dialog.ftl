message-dialog-root-movie-load-error-title = Film yüklenemedi
message-dialog-root-movie-load-error-description = Bu film açılamadı veya indirilemedi.
