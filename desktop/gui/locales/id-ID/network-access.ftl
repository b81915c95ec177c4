network-access-dialog-title = Meminta Akses Jaringan
network-access-dialog-message = Film saat ini mencoba terhubung ke host berikut. Izinkan?
network-access-dialog-port = (port { $port })
network-access-dialog-allow = Izinkan
