network-settings = Impostazioni di rete
player-settings = Impostazioni del lettore
movie-parameters = Parametri del filmato
custom-base-url = URL di base personalizzato
spoof-swf-url = Falsifica l'URL dell'SWF
referer-url = URL di provenienza
cookie = Cookie
proxy = Proxy
upgrade-http = Passa da HTTP a HTTPS
tcp-connections = Connessioni TCP
tcp-connections-allow = Consenti
tcp-connections-ask = Chiedi
tcp-connections-deny = Nega
open-url-mode = Apertura dei link
open-url-mode-allow = Consenti
open-url-mode-confirm = Chiedi
open-url-mode-deny = Nega
load-behavior = Modalità di caricamento
load-behavior-streaming = In streaming
load-behavior-delayed = Differito
load-behavior-blocking = Bloccante
max-execution-duration = Durata massima di esecuzione
max-execution-duration-suffix = {" "} s
quality = Qualità
quality-low = Bassa
quality-medium = Media
quality-high = Alta
quality-best = Massima
quality-high8x8 = Alta (8x8)
quality-high8x8linear = Alta (8x8) lineare
quality-high16x16 = Alta (16x16)
quality-high16x16linear = Alta (16x16) lineare
letterbox = Bande nere
letterbox-fullscreen = Solo a schermo intero
letterbox-on = Attive
letterbox-off = Disattivate
align = Allineamento dello stage
align-center = Centro
align-top = In alto
align-bottom = In basso
align-left = A sinistra
align-right = A destra
align-top-left = In alto a sinistra
align-bottom-left = In basso a sinistra
align-top-right = In alto a destra
align-bottom-right = In basso a destra
align-force = Forza
scale-mode = Modalità di scala
scale-mode-noscale = Non scalato (100%)
scale-mode-noscale-tooltip =
    Mostra il filmato alle dimensioni originali, senza zoom.

    Corrisponde a StageScaleMode.NO_SCALE
scale-mode-showall = Adatta
scale-mode-showall-tooltip =
    Ingrandisce il filmato per riempire il più possibile la finestra senza ritagliarlo, mantenendo le proporzioni.

    Corrisponde a StageScaleMode.SHOW_ALL
scale-mode-exactfit = Estendi
scale-mode-exactfit-tooltip =
    Fa sì che il filmato riempia tutta la finestra, ignorando le proporzioni.

    Corrisponde a StageScaleMode.EXACT_FIT
scale-mode-noborder = Ritaglia
scale-mode-noborder-tooltip =
    Riempie tutta la finestra mantenendo le proporzioni e ritaglia il filmato se necessario.

    Corrisponde a StageScaleMode.NO_BORDER
scale-mode-force = Forza
scale-mode-force-tooltip = Impedisce al filmato di cambiare la modalità di scala, bloccandola sull'impostazione scelta.
player-version = Versione del lettore
player-runtime = Runtime del lettore
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Frequenza fotogrammi personalizzata
custom-framerate-suffix = {" "} fps
dummy-external-interface = External Interface fittizia
