language-name = Türkçe
start = Başlat
save = Kaydet
cancel = İptal
remove = Kaldır
enable = Etkinleştir
disable = Devre dışı bırak
