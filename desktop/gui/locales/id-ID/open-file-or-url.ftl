open-dialog = Buka Berkas atau URL
open-dialog-path = Berkas atau URL
open-dialog-add-parameter = Tambah
open-dialog-remove-parameter = Hapus
open-dialog-remove-parameters = Hapus semua
