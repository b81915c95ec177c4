network-settings = Omrežne nastavitve
player-settings = Nastavitve predvajalnika
movie-parameters = Parametri filma
custom-base-url = Lasten osnovni URL
spoof-swf-url = Ponaredi URL SWF
referer-url = URL napotitelja (Referer)
cookie = Piškotek
proxy = Posredniški strežnik
upgrade-http = Nadgradi HTTP v HTTPS
tcp-connections = Povezave TCP
tcp-connections-allow = Dovoli
tcp-connections-ask = Vprašaj
tcp-connections-deny = Zavrni
open-url-mode = Odpiranje povezav
open-url-mode-allow = Dovoli
open-url-mode-confirm = Vprašaj
open-url-mode-deny = Zavrni
load-behavior = Način nalaganja
load-behavior-streaming = Pretočno
load-behavior-delayed = Zakasnjeno
load-behavior-blocking = Blokirajoče
max-execution-duration = Najdaljši čas izvajanja
max-execution-duration-suffix = {" "} s
quality = Kakovost
quality-low = Nizka
quality-medium = Srednja
quality-high = Visoka
quality-best = Najboljša
quality-high8x8 = Visoka (8x8)
quality-high8x8linear = Visoka (8x8), linearna
quality-high16x16 = Visoka (16x16)
quality-high16x16linear = Visoka (16x16), linearna
letterbox = Črni pasovi
letterbox-fullscreen = Le v celozaslonskem načinu
letterbox-on = Vklopljeno
letterbox-off = Izklopljeno
align = Poravnava odra
align-center = Sredina
align-top = Zgoraj
align-bottom = Spodaj
align-left = Levo
align-right = Desno
align-top-left = Zgoraj levo
align-bottom-left = Spodaj levo
align-top-right = Zgoraj desno
align-bottom-right = Spodaj desno
align-force = Vsili
scale-mode = Način merila
scale-mode-noscale = Brez spreminjanja velikosti (100 %)
scale-mode-noscale-tooltip =
    Prikaže film v izvirni velikosti, brez povečave.

    Ustreza StageScaleMode.NO_SCALE
scale-mode-showall = Prilagodi
scale-mode-showall-tooltip =
    Poveča film, da čim bolj zapolni okno brez obrezovanja in z ohranjenim razmerjem stranic.

    Ustreza StageScaleMode.SHOW_ALL
scale-mode-exactfit = Raztegni
scale-mode-exactfit-tooltip =
    Film zapolni celo okno ne glede na razmerje stranic.

    Ustreza StageScaleMode.EXACT_FIT
scale-mode-noborder = Obreži
scale-mode-noborder-tooltip =
    Zapolni celo okno z ohranjenim razmerjem stranic in po potrebi obreže film.

    Ustreza StageScaleMode.NO_BORDER
scale-mode-force = Vsili
scale-mode-force-tooltip = Filmu prepreči spreminjanje načina merila in ga zaklene na izbrano nastavitev.
player-version = Različica predvajalnika
player-runtime = Izvajalno okolje predvajalnika
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Lastna hitrost sličic
custom-framerate-suffix = {" "} fps
dummy-external-interface = Lažni External Interface
