filesystem-access-dialog-title = Meminta Akses Berkas
filesystem-access-dialog-message = Film saat ini mencoba membaca berkas berikut. Izinkan?
filesystem-access-dialog-allow-remember-message = Jangan tanya lagi untuk berkas dari folder berikut selama sesi ini:
filesystem-access-dialog-allow-remember = Izinkan dan Ingat
filesystem-access-dialog-allow = Izinkan
