network-settings = Netwerkinstellingen
player-settings = Spelerinstellingen
movie-parameters = Filmparameters
custom-base-url = Eigen basis-URL
spoof-swf-url = SWF-URL vervalsen
referer-url = Verwijzende URL (Referer)
cookie = Cookie
proxy = Proxy
upgrade-http = HTTP omzetten naar HTTPS
tcp-connections = TCP-verbindingen
tcp-connections-allow = Toestaan
tcp-connections-ask = Vragen
tcp-connections-deny = Weigeren
open-url-mode = Links openen
open-url-mode-allow = Toestaan
open-url-mode-confirm = Vragen
open-url-mode-deny = Weigeren
load-behavior = Laadgedrag
load-behavior-streaming = Streamen
load-behavior-delayed = Uitgesteld
load-behavior-blocking = Blokkerend
max-execution-duration = Maximale uitvoeringsduur
max-execution-duration-suffix = {" "} sec.
quality = Kwaliteit
quality-low = Laag
quality-medium = Middel
quality-high = Hoog
quality-best = Beste
quality-high8x8 = Hoog (8x8)
quality-high8x8linear = Hoog (8x8) lineair
quality-high16x16 = Hoog (16x16)
quality-high16x16linear = Hoog (16x16) lineair
letterbox = Zwarte balken
letterbox-fullscreen = Alleen bij volledig scherm
letterbox-on = Aan
letterbox-off = Uit
align = Podiumuitlijning
align-center = Midden
align-top = Boven
align-bottom = Onder
align-left = Links
align-right = Rechts
align-top-left = Linksboven
align-bottom-left = Linksonder
align-top-right = Rechtsboven
align-bottom-right = Rechtsonder
align-force = Afdwingen
scale-mode = Schaalmodus
scale-mode-noscale = Ongeschaald (100%)
scale-mode-noscale-tooltip =
    Toont de film op zijn oorspronkelijke grootte, zonder zoom.

    Komt overeen met StageScaleMode.NO_SCALE
scale-mode-showall = Passend zoomen
scale-mode-showall-tooltip =
    Zoomt de film zo ver mogelijk in om het venster te vullen zonder bij te snijden, met behoud van beeldverhouding.

    Komt overeen met StageScaleMode.SHOW_ALL
scale-mode-exactfit = Uitrekken
scale-mode-exactfit-tooltip =
    Laat de film het hele venster vullen, zonder rekening te houden met de beeldverhouding.

    Komt overeen met StageScaleMode.EXACT_FIT
scale-mode-noborder = Bijsnijden
scale-mode-noborder-tooltip =
    Vult het hele venster met behoud van beeldverhouding en snijdt de film zo nodig bij.

    Komt overeen met StageScaleMode.NO_BORDER
scale-mode-force = Afdwingen
scale-mode-force-tooltip = Voorkomt dat de film de schaalmodus wijzigt en zet die vast op de gekozen instelling.
player-version = Spelerversie
player-runtime = Runtime van de speler
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Eigen framerate
custom-framerate-suffix = {" "} fps
dummy-external-interface = Nep-External Interface
