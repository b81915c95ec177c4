dialog-ok = Tamam
dialog-cancel = İptal
dialog-show-all-files = Tüm dosyaları göster
