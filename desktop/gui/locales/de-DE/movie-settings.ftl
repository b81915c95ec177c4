network-settings = Netzwerkeinstellungen
player-settings = Player-Einstellungen
movie-parameters = Filmparameter
custom-base-url = Eigene Basis-URL
spoof-swf-url = SWF-URL vortäuschen
referer-url = Referer-URL
cookie = Cookie
proxy = Proxy
upgrade-http = HTTP zu HTTPS aufwerten
tcp-connections = TCP-Verbindungen
tcp-connections-allow = Erlauben
tcp-connections-ask = Fragen
tcp-connections-deny = Verweigern
open-url-mode = Links öffnen
open-url-mode-allow = Erlauben
open-url-mode-confirm = Fragen
open-url-mode-deny = Verweigern
load-behavior = Ladeverhalten
load-behavior-streaming = Streaming
load-behavior-delayed = Verzögert
load-behavior-blocking = Blockierend
max-execution-duration = Maximale Ausführungsdauer
max-execution-duration-suffix = {" "} Sek.
quality = Qualität
quality-low = Niedrig
quality-medium = Mittel
quality-high = Hoch
quality-best = Beste
quality-high8x8 = Hoch (8x8)
quality-high8x8linear = Hoch (8x8) linear
quality-high16x16 = Hoch (16x16)
quality-high16x16linear = Hoch (16x16) linear
letterbox = Letterbox
letterbox-fullscreen = Nur im Vollbild
letterbox-on = An
letterbox-off = Aus
align = Bühnenausrichtung
align-center = Mitte
align-top = Oben
align-bottom = Unten
align-left = Links
align-right = Rechts
align-top-left = Oben links
align-bottom-left = Unten links
align-top-right = Oben rechts
align-bottom-right = Unten rechts
align-force = Erzwingen
scale-mode = Skalierungsmodus
scale-mode-noscale = Unskaliert (100 %)
scale-mode-noscale-tooltip =
    Zeigt den Film in seiner Originalgröße, ohne Zoom.

    Entspricht StageScaleMode.NO_SCALE
scale-mode-showall = Einpassen
scale-mode-showall-tooltip =
    Vergrößert den Film so weit wie möglich, ohne ihn zu beschneiden, und behält das Seitenverhältnis bei.

    Entspricht StageScaleMode.SHOW_ALL
scale-mode-exactfit = Strecken
scale-mode-exactfit-tooltip =
    Füllt das ganze Fenster mit dem Film, ohne auf das Seitenverhältnis zu achten.

    Entspricht StageScaleMode.EXACT_FIT
scale-mode-noborder = Zuschneiden
scale-mode-noborder-tooltip =
    Füllt das ganze Fenster und behält das Seitenverhältnis bei; der Film wird dabei nötigenfalls beschnitten.

    Entspricht StageScaleMode.NO_BORDER
scale-mode-force = Erzwingen
scale-mode-force-tooltip = Hindert den Film daran, den Skalierungsmodus zu ändern, und hält ihn auf der gewählten Einstellung.
player-version = Player-Version
player-runtime = Player-Laufzeitumgebung
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Eigene Bildrate
custom-framerate-suffix = {" "} fps
dummy-external-interface = Attrappe für External Interface
