bookmarks-dialog = Kelola Markah
bookmark-dialog-add = Tambah Markah
bookmarks-dialog-no-bookmarks = Belum ada markah saat ini
bookmarks-dialog-not-selected = Tidak ada yang ditampilkan
bookmarks-dialog-name = Nama
bookmarks-dialog-location = Lokasi
