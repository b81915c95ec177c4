network-settings = Nätverksinställningar
player-settings = Spelarinställningar
movie-parameters = Filmparametrar
custom-base-url = Egen bas-URL
spoof-swf-url = Förfalska SWF-URL
referer-url = Hänvisande URL (Referer)
cookie = Kaka
proxy = Proxy
upgrade-http = Uppgradera HTTP till HTTPS
tcp-connections = TCP-anslutningar
tcp-connections-allow = Tillåt
tcp-connections-ask = Fråga
tcp-connections-deny = Neka
open-url-mode = Öppna länkar
open-url-mode-allow = Tillåt
open-url-mode-confirm = Fråga
open-url-mode-deny = Neka
load-behavior = Inläsningssätt
load-behavior-streaming = Strömmande
load-behavior-delayed = Fördröjd
load-behavior-blocking = Blockerande
max-execution-duration = Längsta körtid
max-execution-duration-suffix = {" "} s
quality = Kvalitet
quality-low = Låg
quality-medium = Medel
quality-high = Hög
quality-best = Bäst
quality-high8x8 = Hög (8x8)
quality-high8x8linear = Hög (8x8) linjär
quality-high16x16 = Hög (16x16)
quality-high16x16linear = Hög (16x16) linjär
letterbox = Svarta kanter
letterbox-fullscreen = Bara i helskärm
letterbox-on = På
letterbox-off = Av
align = Scenjustering
align-center = Mitten
align-top = Överst
align-bottom = Nederst
align-left = Vänster
align-right = Höger
align-top-left = Överst till vänster
align-bottom-left = Nederst till vänster
align-top-right = Överst till höger
align-bottom-right = Nederst till höger
align-force = Tvinga
scale-mode = Skalningsläge
scale-mode-noscale = Oskalad (100 %)
scale-mode-noscale-tooltip =
    Visar filmen i originalstorlek, utan zoom.

    Motsvarar StageScaleMode.NO_SCALE
scale-mode-showall = Zooma för att passa
scale-mode-showall-tooltip =
    Zoomar filmen så att den fyller fönstret så mycket som möjligt utan beskärning och med bibehållet bildförhållande.

    Motsvarar StageScaleMode.SHOW_ALL
scale-mode-exactfit = Sträck ut
scale-mode-exactfit-tooltip =
    Låter filmen fylla hela fönstret utan hänsyn till bildförhållandet.

    Motsvarar StageScaleMode.EXACT_FIT
scale-mode-noborder = Beskär
scale-mode-noborder-tooltip =
    Fyller hela fönstret med bibehållet bildförhållande och beskär filmen vid behov.

    Motsvarar StageScaleMode.NO_BORDER
scale-mode-force = Tvinga
scale-mode-force-tooltip = Hindrar filmen från att ändra skalningsläge och låser den till vald inställning.
player-version = Spelarversion
player-runtime = Spelarens körmiljö
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Egen bildfrekvens
custom-framerate-suffix = {" "} fps
dummy-external-interface = Låtsas-External Interface
