network-settings = Nastavenia siete
player-settings = Nastavenia prehrávača
movie-parameters = Parametre filmu
custom-base-url = Vlastná základná URL
spoof-swf-url = Podvrhnúť URL SWF
referer-url = URL odkazujúcej stránky (Referer)
cookie = Cookie
proxy = Proxy
upgrade-http = Prevádzať HTTP na HTTPS
tcp-connections = Pripojenia TCP
tcp-connections-allow = Povoliť
tcp-connections-ask = Opýtať sa
tcp-connections-deny = Zakázať
open-url-mode = Otváranie odkazov
open-url-mode-allow = Povoliť
open-url-mode-confirm = Opýtať sa
open-url-mode-deny = Zakázať
load-behavior = Spôsob načítania
load-behavior-streaming = Priebežné
load-behavior-delayed = Odložené
load-behavior-blocking = Blokujúce
max-execution-duration = Maximálny čas behu
max-execution-duration-suffix = {" "} s
quality = Kvalita
quality-low = Nízka
quality-medium = Stredná
quality-high = Vysoká
quality-best = Najlepšia
quality-high8x8 = Vysoká (8x8)
quality-high8x8linear = Vysoká (8x8) lineárna
quality-high16x16 = Vysoká (16x16)
quality-high16x16linear = Vysoká (16x16) lineárna
letterbox = Čierne pruhy
letterbox-fullscreen = Len na celej obrazovke
letterbox-on = Zapnuté
letterbox-off = Vypnuté
align = Zarovnanie scény
align-center = Na stred
align-top = Hore
align-bottom = Dole
align-left = Vľavo
align-right = Vpravo
align-top-left = Vľavo hore
align-bottom-left = Vľavo dole
align-top-right = Vpravo hore
align-bottom-right = Vpravo dole
align-force = Vynútiť
scale-mode = Režim mierky
scale-mode-noscale = Bez zmeny veľkosti (100 %)
scale-mode-noscale-tooltip =
    Zobrazí film v pôvodnej veľkosti, bez priblíženia.

    Zodpovedá StageScaleMode.NO_SCALE
scale-mode-showall = Prispôsobiť
scale-mode-showall-tooltip =
    Zväčší film tak, aby čo najviac vyplnil okno bez orezania a so zachovaním pomeru strán.

    Zodpovedá StageScaleMode.SHOW_ALL
scale-mode-exactfit = Roztiahnuť
scale-mode-exactfit-tooltip =
    Film vyplní celé okno bez ohľadu na pomer strán.

    Zodpovedá StageScaleMode.EXACT_FIT
scale-mode-noborder = Orezať
scale-mode-noborder-tooltip =
    Vyplní celé okno so zachovaním pomeru strán a v prípade potreby film oreže.

    Zodpovedá StageScaleMode.NO_BORDER
scale-mode-force = Vynútiť
scale-mode-force-tooltip = Zabráni filmu meniť režim mierky a uzamkne ho na zvolenom nastavení.
player-version = Verzia prehrávača
player-runtime = Behové prostredie prehrávača
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Vlastná snímková frekvencia
custom-framerate-suffix = {" "} fps
dummy-external-interface = Zástupné External Interface
