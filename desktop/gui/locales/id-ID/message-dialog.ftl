message-dialog-root-movie-load-error-title = Film Gagal Dimuat
message-dialog-root-movie-load-error-description = Gagal membuka atau mengunduh film ini.
