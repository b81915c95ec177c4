network-settings = Setări de rețea
player-settings = Setările playerului
movie-parameters = Parametrii filmului
custom-base-url = URL de bază personalizat
spoof-swf-url = Falsifică URL-ul SWF
referer-url = URL de referință (Referer)
cookie = Cookie
proxy = Proxy
upgrade-http = Trece de la HTTP la HTTPS
tcp-connections = Conexiuni TCP
tcp-connections-allow = Permite
tcp-connections-ask = Întreabă
tcp-connections-deny = Refuză
open-url-mode = Deschiderea linkurilor
open-url-mode-allow = Permite
open-url-mode-confirm = Întreabă
open-url-mode-deny = Refuză
load-behavior = Mod de încărcare
load-behavior-streaming = Continuu
load-behavior-delayed = Amânat
load-behavior-blocking = Blocant
max-execution-duration = Durata maximă de execuție
max-execution-duration-suffix = {" "} sec.
quality = Calitate
quality-low = Scăzută
quality-medium = Medie
quality-high = Ridicată
quality-best = Maximă
quality-high8x8 = Ridicată (8x8)
quality-high8x8linear = Ridicată (8x8) liniară
quality-high16x16 = Ridicată (16x16)
quality-high16x16linear = Ridicată (16x16) liniară
letterbox = Benzi negre
letterbox-fullscreen = Doar pe ecran complet
letterbox-on = Activate
letterbox-off = Dezactivate
align = Alinierea scenei
align-center = Centru
align-top = Sus
align-bottom = Jos
align-left = Stânga
align-right = Dreapta
align-top-left = Stânga sus
align-bottom-left = Stânga jos
align-top-right = Dreapta sus
align-bottom-right = Dreapta jos
align-force = Forțează
scale-mode = Mod de scalare
scale-mode-noscale = Nescalat (100%)
scale-mode-noscale-tooltip =
    Afișează filmul la dimensiunea originală, fără zoom.

    Corespunde cu StageScaleMode.NO_SCALE
scale-mode-showall = Potrivește
scale-mode-showall-tooltip =
    Mărește filmul ca să umple fereastra cât se poate fără decupare, păstrând raportul de aspect.

    Corespunde cu StageScaleMode.SHOW_ALL
scale-mode-exactfit = Întinde
scale-mode-exactfit-tooltip =
    Face filmul să umple toată fereastra, fără a ține cont de raportul de aspect.

    Corespunde cu StageScaleMode.EXACT_FIT
scale-mode-noborder = Decupează
scale-mode-noborder-tooltip =
    Umple toată fereastra păstrând raportul de aspect și decupează filmul dacă e nevoie.

    Corespunde cu StageScaleMode.NO_BORDER
scale-mode-force = Forțează
scale-mode-force-tooltip = Împiedică filmul să schimbe modul de scalare și îl blochează pe setarea aleasă.
player-version = Versiunea playerului
player-runtime = Mediul de rulare al playerului
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Rată de cadre personalizată
custom-framerate-suffix = {" "} fps
dummy-external-interface = External Interface fictiv
