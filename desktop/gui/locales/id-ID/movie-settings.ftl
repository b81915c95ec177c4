network-settings = Pengaturan Jaringan
player-settings = Pengaturan Pemutar
movie-parameters = Parameter Film
custom-base-url = URL Dasar Khusus
spoof-swf-url = Palsukan URL SWF
referer-url = URL Perujuk
cookie = Kuki
proxy = Proksi
upgrade-http = Tingkatkan HTTP ke HTTPS
tcp-connections = Koneksi TCP
tcp-connections-allow = Izinkan
tcp-connections-ask = Tanya
tcp-connections-deny = Tolak
open-url-mode = Buka Tautan
open-url-mode-allow = Izinkan
open-url-mode-confirm = Tanya
open-url-mode-deny = Tolak
load-behavior = Cara Memuat
load-behavior-streaming = Streaming
load-behavior-delayed = Ditunda
load-behavior-blocking = Memblokir
max-execution-duration = Durasi Eksekusi Maksimum
max-execution-duration-suffix = {" "} dtk
quality = Kualitas
quality-low = Rendah
quality-medium = Sedang
quality-high = Tinggi
quality-best = Terbaik
quality-high8x8 = Tinggi (8x8)
quality-high8x8linear = Tinggi (8x8) Linear
quality-high16x16 = Tinggi (16x16)
quality-high16x16linear = Tinggi (16x16) Linear
letterbox = Letterbox
letterbox-fullscreen = Hanya Layar Penuh
letterbox-on = Nyala
letterbox-off = Mati
align = Perataan Panggung
align-center = Tengah
align-top = Atas
align-bottom = Bawah
align-left = Kiri
align-right = Kanan
align-top-left = Kiri Atas
align-bottom-left = Kiri Bawah
align-top-right = Kanan Atas
align-bottom-right = Kanan Bawah
align-force = Paksa
scale-mode = Mode Skala
scale-mode-noscale = Tanpa Skala (100%)
scale-mode-noscale-tooltip =
    Menampilkan film dalam ukuran aslinya, tanpa zoom.

    Sesuai dengan StageScaleMode.NO_SCALE
scale-mode-showall = Zoom agar Pas
scale-mode-showall-tooltip =
    Memperbesar film untuk mengisi jendela sebanyak mungkin tanpa terpotong, dengan rasio aspek tetap.

    Sesuai dengan StageScaleMode.SHOW_ALL
scale-mode-exactfit = Regangkan agar Pas
scale-mode-exactfit-tooltip =
    Membuat film mengisi seluruh jendela, tanpa memedulikan rasio aspek.

    Sesuai dengan StageScaleMode.EXACT_FIT
scale-mode-noborder = Potong agar Pas
scale-mode-noborder-tooltip =
    Mengisi seluruh jendela dengan rasio aspek tetap, memotong film bila perlu.

    Sesuai dengan StageScaleMode.NO_BORDER
scale-mode-force = Paksa
scale-mode-force-tooltip = Mencegah film mengubah mode skala, menguncinya pada pengaturan yang dipilih.
player-version = Versi Pemutar
player-runtime = Runtime Pemutar
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Laju Bingkai Khusus
custom-framerate-suffix = {" "} fps
dummy-external-interface = External Interface Tiruan
