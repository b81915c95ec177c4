network-settings = Mrežna podešavanja
player-settings = Podešavanja plejera
movie-parameters = Parametri filma
custom-base-url = Prilagođeni osnovni URL
spoof-swf-url = Lažni URL SWF-a
referer-url = URL izvora (Referer)
cookie = Kolačić
proxy = Proksi
upgrade-http = Prebaci HTTP na HTTPS
tcp-connections = TCP veze
tcp-connections-allow = Dozvoli
tcp-connections-ask = Pitaj
tcp-connections-deny = Odbij
open-url-mode = Otvaranje veza
open-url-mode-allow = Dozvoli
open-url-mode-confirm = Pitaj
open-url-mode-deny = Odbij
load-behavior = Način učitavanja
load-behavior-streaming = Strimovanje
load-behavior-delayed = Odloženo
load-behavior-blocking = Blokirajuće
max-execution-duration = Najduže trajanje izvršavanja
max-execution-duration-suffix = {" "} s
quality = Kvalitet
quality-low = Nizak
quality-medium = Srednji
quality-high = Visok
quality-best = Najbolji
quality-high8x8 = Visok (8x8)
quality-high8x8linear = Visok (8x8), linearni
quality-high16x16 = Visok (16x16)
quality-high16x16linear = Visok (16x16), linearni
letterbox = Crne trake
letterbox-fullscreen = Samo na celom ekranu
letterbox-on = Uključeno
letterbox-off = Isključeno
align = Poravnanje scene
align-center = Sredina
align-top = Gore
align-bottom = Dole
align-left = Levo
align-right = Desno
align-top-left = Gore levo
align-bottom-left = Dole levo
align-top-right = Gore desno
align-bottom-right = Dole desno
align-force = Nametni
scale-mode = Način skaliranja
scale-mode-noscale = Bez skaliranja (100%)
scale-mode-noscale-tooltip =
    Prikazuje film u izvornoj veličini, bez uvećanja.

    Odgovara StageScaleMode.NO_SCALE
scale-mode-showall = Uklopi
scale-mode-showall-tooltip =
    Uvećava film da što više ispuni prozor bez sečenja, uz zadržavanje razmere.

    Odgovara StageScaleMode.SHOW_ALL
scale-mode-exactfit = Razvuci
scale-mode-exactfit-tooltip =
    Film ispunjava ceo prozor, bez obzira na razmeru.

    Odgovara StageScaleMode.EXACT_FIT
scale-mode-noborder = Iseci
scale-mode-noborder-tooltip =
    Ispunjava ceo prozor uz zadržavanje razmere i po potrebi seče film.

    Odgovara StageScaleMode.NO_BORDER
scale-mode-force = Nametni
scale-mode-force-tooltip = Sprečava film da promeni način skaliranja i zaključava ga na izabranom podešavanju.
player-version = Verzija plejera
player-runtime = Okruženje plejera
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Prilagođena brzina kadrova
custom-framerate-suffix = {" "} fps
dummy-external-interface = Lažni External Interface
