network-settings = Ajustes de red
player-settings = Ajustes del reproductor
movie-parameters = Parámetros de la película
custom-base-url = URL base personalizada
spoof-swf-url = Suplantar URL del SWF
referer-url = URL de referencia
cookie = Cookie
proxy = Proxy
upgrade-http = Cambiar HTTP por HTTPS
tcp-connections = Conexiones TCP
tcp-connections-allow = Permitir
tcp-connections-ask = Preguntar
tcp-connections-deny = Denegar
open-url-mode = Abrir enlaces
open-url-mode-allow = Permitir
open-url-mode-confirm = Preguntar
open-url-mode-deny = Denegar
load-behavior = Modo de carga
load-behavior-streaming = Progresiva
load-behavior-delayed = Diferida
load-behavior-blocking = Bloqueante
max-execution-duration = Duración máxima de ejecución
max-execution-duration-suffix = {" "} s
quality = Calidad
quality-low = Baja
quality-medium = Media
quality-high = Alta
quality-best = Máxima
quality-high8x8 = Alta (8x8)
quality-high8x8linear = Alta (8x8) lineal
quality-high16x16 = Alta (16x16)
quality-high16x16linear = Alta (16x16) lineal
letterbox = Bandas negras
letterbox-fullscreen = Solo en pantalla completa
letterbox-on = Activadas
letterbox-off = Desactivadas
align = Alineación del escenario
align-center = Centro
align-top = Arriba
align-bottom = Abajo
align-left = Izquierda
align-right = Derecha
align-top-left = Arriba a la izquierda
align-bottom-left = Abajo a la izquierda
align-top-right = Arriba a la derecha
align-bottom-right = Abajo a la derecha
align-force = Forzar
scale-mode = Modo de escala
scale-mode-noscale = Sin escalar (100 %)
scale-mode-noscale-tooltip =
    Muestra la película a su tamaño original, sin zoom.

    Corresponde a StageScaleMode.NO_SCALE
scale-mode-showall = Ajustar
scale-mode-showall-tooltip =
    Amplía la película para llenar la ventana lo más posible sin recortarla y manteniendo la proporción.

    Corresponde a StageScaleMode.SHOW_ALL
scale-mode-exactfit = Estirar
scale-mode-exactfit-tooltip =
    Hace que la película llene toda la ventana, sin respetar la proporción.

    Corresponde a StageScaleMode.EXACT_FIT
scale-mode-noborder = Recortar
scale-mode-noborder-tooltip =
    Llena toda la ventana manteniendo la proporción y recorta la película si hace falta.

    Corresponde a StageScaleMode.NO_BORDER
scale-mode-force = Forzar
scale-mode-force-tooltip = Impide que la película cambie el modo de escala y lo fija en el ajuste elegido.
player-version = Versión del reproductor
player-runtime = Entorno del reproductor
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Fotogramas por segundo personalizados
custom-framerate-suffix = {" "} fps
dummy-external-interface = External Interface ficticia
