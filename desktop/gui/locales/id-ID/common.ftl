language-name = Bahasa Indonesia
start = Mulai
save = Simpan
cancel = Batal
remove = Hapus
enable = Aktifkan
disable = Nonaktifkan
