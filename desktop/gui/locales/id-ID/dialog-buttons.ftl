dialog-ok = OK
dialog-cancel = Batal
dialog-show-all-files = Tampilkan Semua Berkas
