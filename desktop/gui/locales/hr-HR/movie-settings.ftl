network-settings = Mrežne postavke
player-settings = Postavke playera
movie-parameters = Parametri filma
custom-base-url = Prilagođeni osnovni URL
spoof-swf-url = Lažni URL SWF-a
referer-url = URL izvora (Referer)
cookie = Kolačić
proxy = Proxy
upgrade-http = Prebaci HTTP na HTTPS
tcp-connections = TCP veze
tcp-connections-allow = Dopusti
tcp-connections-ask = Pitaj
tcp-connections-deny = Odbij
open-url-mode = Otvaranje poveznica
open-url-mode-allow = Dopusti
open-url-mode-confirm = Pitaj
open-url-mode-deny = Odbij
load-behavior = Način učitavanja
load-behavior-streaming = Strujanje
load-behavior-delayed = Odgođeno
load-behavior-blocking = Blokirajuće
max-execution-duration = Najdulje trajanje izvođenja
max-execution-duration-suffix = {" "} s
quality = Kvaliteta
quality-low = Niska
quality-medium = Srednja
quality-high = Visoka
quality-best = Najbolja
quality-high8x8 = Visoka (8x8)
quality-high8x8linear = Visoka (8x8), linearna
quality-high16x16 = Visoka (16x16)
quality-high16x16linear = Visoka (16x16), linearna
letterbox = Crne trake
letterbox-fullscreen = Samo na cijelom zaslonu
letterbox-on = Uključeno
letterbox-off = Isključeno
align = Poravnanje pozornice
align-center = Sredina
align-top = Gore
align-bottom = Dolje
align-left = Lijevo
align-right = Desno
align-top-left = Gore lijevo
align-bottom-left = Dolje lijevo
align-top-right = Gore desno
align-bottom-right = Dolje desno
align-force = Prisili
scale-mode = Način skaliranja
scale-mode-noscale = Bez skaliranja (100 %)
scale-mode-noscale-tooltip =
    Prikazuje film u izvornoj veličini, bez povećanja.

    Odgovara StageScaleMode.NO_SCALE
scale-mode-showall = Uklopi
scale-mode-showall-tooltip =
    Povećava film da što više ispuni prozor bez rezanja, uz zadržavanje omjera stranica.

    Odgovara StageScaleMode.SHOW_ALL
scale-mode-exactfit = Razvuci
scale-mode-exactfit-tooltip =
    Film ispunjava cijeli prozor, bez obzira na omjer stranica.

    Odgovara StageScaleMode.EXACT_FIT
scale-mode-noborder = Izreži
scale-mode-noborder-tooltip =
    Ispunjava cijeli prozor uz zadržavanje omjera stranica i po potrebi reže film.

    Odgovara StageScaleMode.NO_BORDER
scale-mode-force = Prisili
scale-mode-force-tooltip = Sprječava film da promijeni način skaliranja i zaključava ga na odabranoj postavci.
player-version = Verzija playera
player-runtime = Okruženje playera
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Prilagođena brzina sličica
custom-framerate-suffix = {" "} fps
dummy-external-interface = Lažni External Interface
