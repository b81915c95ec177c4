network-settings = Hálózati beállítások
player-settings = Lejátszó beállításai
movie-parameters = Film paraméterei
custom-base-url = Egyéni alap-URL
spoof-swf-url = SWF URL-jének hamisítása
referer-url = Hivatkozó URL (Referer)
cookie = Süti
proxy = Proxy
upgrade-http = HTTP cseréje HTTPS-re
tcp-connections = TCP-kapcsolatok
tcp-connections-allow = Engedélyezés
tcp-connections-ask = Rákérdezés
tcp-connections-deny = Tiltás
open-url-mode = Hivatkozások megnyitása
open-url-mode-allow = Engedélyezés
open-url-mode-confirm = Rákérdezés
open-url-mode-deny = Tiltás
load-behavior = Betöltés módja
load-behavior-streaming = Folyamatos
load-behavior-delayed = Késleltetett
load-behavior-blocking = Blokkoló
max-execution-duration = Leghosszabb futási idő
max-execution-duration-suffix = {" "} mp
quality = Minőség
quality-low = Alacsony
quality-medium = Közepes
quality-high = Magas
quality-best = Legjobb
quality-high8x8 = Magas (8x8)
quality-high8x8linear = Magas (8x8), lineáris
quality-high16x16 = Magas (16x16)
quality-high16x16linear = Magas (16x16), lineáris
letterbox = Fekete sávok
letterbox-fullscreen = Csak teljes képernyőn
letterbox-on = Be
letterbox-off = Ki
align = Színpad igazítása
align-center = Középre
align-top = Fent
align-bottom = Lent
align-left = Balra
align-right = Jobbra
align-top-left = Bal felső
align-bottom-left = Bal alsó
align-top-right = Jobb felső
align-bottom-right = Jobb alsó
align-force = Kényszerítés
scale-mode = Méretezési mód
scale-mode-noscale = Méretezés nélkül (100%)
scale-mode-noscale-tooltip =
    Eredeti méretben, nagyítás nélkül jeleníti meg a filmet.

    Megfelel ennek: StageScaleMode.NO_SCALE
scale-mode-showall = Illesztés
scale-mode-showall-tooltip =
    Levágás nélkül, a méretarány megtartásával a lehető legjobban kitölti az ablakot a filmmel.

    Megfelel ennek: StageScaleMode.SHOW_ALL
scale-mode-exactfit = Nyújtás
scale-mode-exactfit-tooltip =
    A film a méretaránytól függetlenül kitölti az egész ablakot.

    Megfelel ennek: StageScaleMode.EXACT_FIT
scale-mode-noborder = Levágás
scale-mode-noborder-tooltip =
    A méretarány megtartásával kitölti az egész ablakot, és szükség esetén levágja a filmet.

    Megfelel ennek: StageScaleMode.NO_BORDER
scale-mode-force = Kényszerítés
scale-mode-force-tooltip = Megakadályozza, hogy a film módosítsa a méretezési módot, és a kiválasztott beállításon tartja.
player-version = Lejátszó verziója
player-runtime = Lejátszó futtatókörnyezete
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Egyéni képkockasebesség
custom-framerate-suffix = {" "} fps
dummy-external-interface = Ál-External Interface
