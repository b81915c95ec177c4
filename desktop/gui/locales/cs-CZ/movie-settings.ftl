network-settings = Nastavení sítě
player-settings = Nastavení přehrávače
movie-parameters = Parametry filmu
custom-base-url = Vlastní základní URL
spoof-swf-url = Podvrhnout URL SWF
referer-url = URL odkazující stránky (Referer)
cookie = Cookie
proxy = Proxy
upgrade-http = Převádět HTTP na HTTPS
tcp-connections = Připojení TCP
tcp-connections-allow = Povolit
tcp-connections-ask = Zeptat se
tcp-connections-deny = Zakázat
open-url-mode = Otevírání odkazů
open-url-mode-allow = Povolit
open-url-mode-confirm = Zeptat se
open-url-mode-deny = Zakázat
load-behavior = Způsob načítání
load-behavior-streaming = Průběžné
load-behavior-delayed = Odložené
load-behavior-blocking = Blokující
max-execution-duration = Maximální doba běhu
max-execution-duration-suffix = {" "} s
quality = Kvalita
quality-low = Nízká
quality-medium = Střední
quality-high = Vysoká
quality-best = Nejlepší
quality-high8x8 = Vysoká (8x8)
quality-high8x8linear = Vysoká (8x8) lineární
quality-high16x16 = Vysoká (16x16)
quality-high16x16linear = Vysoká (16x16) lineární
letterbox = Černé pruhy
letterbox-fullscreen = Jen na celé obrazovce
letterbox-on = Zapnuto
letterbox-off = Vypnuto
align = Zarovnání scény
align-center = Na střed
align-top = Nahoru
align-bottom = Dolů
align-left = Vlevo
align-right = Vpravo
align-top-left = Vlevo nahoře
align-bottom-left = Vlevo dole
align-top-right = Vpravo nahoře
align-bottom-right = Vpravo dole
align-force = Vynutit
scale-mode = Režim měřítka
scale-mode-noscale = Bez změny velikosti (100 %)
scale-mode-noscale-tooltip =
    Zobrazí film v původní velikosti, bez přiblížení.

    Odpovídá StageScaleMode.NO_SCALE
scale-mode-showall = Přizpůsobit
scale-mode-showall-tooltip =
    Zvětší film tak, aby co nejvíce vyplnil okno bez oříznutí a se zachováním poměru stran.

    Odpovídá StageScaleMode.SHOW_ALL
scale-mode-exactfit = Roztáhnout
scale-mode-exactfit-tooltip =
    Film vyplní celé okno bez ohledu na poměr stran.

    Odpovídá StageScaleMode.EXACT_FIT
scale-mode-noborder = Oříznout
scale-mode-noborder-tooltip =
    Vyplní celé okno se zachováním poměru stran a v případě potřeby film ořízne.

    Odpovídá StageScaleMode.NO_BORDER
scale-mode-force = Vynutit
scale-mode-force-tooltip = Zabrání filmu měnit režim měřítka a uzamkne ho na zvoleném nastavení.
player-version = Verze přehrávače
player-runtime = Běhové prostředí přehrávače
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Vlastní snímková frekvence
custom-framerate-suffix = {" "} fps
dummy-external-interface = Zástupné External Interface
