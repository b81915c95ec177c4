network-settings = Ağ ayarları
player-settings = Oynatıcı ayarları
movie-parameters = Film parametreleri
custom-base-url = Özel temel URL
spoof-swf-url = SWF URL'sini taklit et
referer-url = Yönlendiren URL (Referer)
cookie = Çerez
proxy = Vekil sunucu
upgrade-http = HTTP'yi HTTPS'ye yükselt
tcp-connections = TCP bağlantıları
tcp-connections-allow = İzin ver
tcp-connections-ask = Sor
tcp-connections-deny = Reddet
open-url-mode = Bağlantıları aç
open-url-mode-allow = İzin ver
open-url-mode-confirm = Sor
open-url-mode-deny = Reddet
load-behavior = Yükleme davranışı
load-behavior-streaming = Akışlı
load-behavior-delayed = Gecikmeli
load-behavior-blocking = Engelleyici
max-execution-duration = En uzun çalışma süresi
max-execution-duration-suffix = {" "} sn
quality = Kalite
quality-low = Düşük
quality-medium = Orta
quality-high = Yüksek
quality-best = En iyi
quality-high8x8 = Yüksek (8x8)
quality-high8x8linear = Yüksek (8x8) doğrusal
quality-high16x16 = Yüksek (16x16)
quality-high16x16linear = Yüksek (16x16) doğrusal
letterbox = Siyah bantlar
letterbox-fullscreen = Yalnızca tam ekranda
letterbox-on = Açık
letterbox-off = Kapalı
align = Sahne hizalaması
align-center = Orta
align-top = Üst
align-bottom = Alt
align-left = Sol
align-right = Sağ
align-top-left = Sol üst
align-bottom-left = Sol alt
align-top-right = Sağ üst
align-bottom-right = Sağ alt
align-force = Zorla
scale-mode = Ölçekleme modu
scale-mode-noscale = Ölçeksiz (%100)
scale-mode-noscale-tooltip =
    Filmi yakınlaştırmadan, özgün boyutunda gösterir.

    StageScaleMode.NO_SCALE'e karşılık gelir
scale-mode-showall = Sığacak şekilde yakınlaştır
scale-mode-showall-tooltip =
    En-boy oranını koruyarak ve kırpmadan filmi pencereyi olabildiğince dolduracak şekilde yakınlaştırır.

    StageScaleMode.SHOW_ALL'a karşılık gelir
scale-mode-exactfit = Sığacak şekilde uzat
scale-mode-exactfit-tooltip =
    En-boy oranını gözetmeden filmin tüm pencereyi doldurmasını sağlar.

    StageScaleMode.EXACT_FIT'e karşılık gelir
scale-mode-noborder = Sığacak şekilde kırp
scale-mode-noborder-tooltip =
    En-boy oranını koruyarak tüm pencereyi doldurur, gerekirse filmi kırpar.

    StageScaleMode.NO_BORDER'a karşılık gelir
scale-mode-force = Zorla
scale-mode-force-tooltip = Filmin ölçekleme modunu değiştirmesini engeller ve seçilen ayarda kilitler.
player-version = Oynatıcı sürümü
player-runtime = Oynatıcı çalışma ortamı
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Özel kare hızı
custom-framerate-suffix = {" "} fps
dummy-external-interface = Sahte External Interface
