open-url-dialog-title = Buka Situs Web?
open-url-dialog-message = Film ingin membuka situs web berikut, apakah Anda ingin ke sana?
open-url-dialog-new-window = Situs akan dibuka di jendela baru, Anda yakin?
open-url-dialog-open = Buka
