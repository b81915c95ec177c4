open-dialog = Dosya veya URL aç
open-dialog-path = Dosya veya URL
open-dialog-add-parameter = Ekle
open-dialog-remove-parameter = Kaldır
open-dialog-remove-parameters = Tümünü kaldır
