network-settings = Paramètres réseau
player-settings = Paramètres du lecteur
movie-parameters = Paramètres de l’animation
custom-base-url = URL de base personnalisée
spoof-swf-url = Usurper l’URL du SWF
referer-url = URL du référent
cookie = Cookie
proxy = Proxy
upgrade-http = Passer de HTTP à HTTPS
tcp-connections = Connexions TCP
tcp-connections-allow = Autoriser
tcp-connections-ask = Demander
tcp-connections-deny = Refuser
open-url-mode = Ouverture des liens
open-url-mode-allow = Autoriser
open-url-mode-confirm = Demander
open-url-mode-deny = Refuser
load-behavior = Mode de chargement
load-behavior-streaming = En continu
load-behavior-delayed = Différé
load-behavior-blocking = Bloquant
max-execution-duration = Durée d’exécution maximale
max-execution-duration-suffix = {" "} s
quality = Qualité
quality-low = Basse
quality-medium = Moyenne
quality-high = Haute
quality-best = Maximale
quality-high8x8 = Haute (8x8)
quality-high8x8linear = Haute (8x8) linéaire
quality-high16x16 = Haute (16x16)
quality-high16x16linear = Haute (16x16) linéaire
letterbox = Bandes noires
letterbox-fullscreen = En plein écran seulement
letterbox-on = Activées
letterbox-off = Désactivées
align = Alignement de la scène
align-center = Centre
align-top = Haut
align-bottom = Bas
align-left = Gauche
align-right = Droite
align-top-left = En haut à gauche
align-bottom-left = En bas à gauche
align-top-right = En haut à droite
align-bottom-right = En bas à droite
align-force = Forcer
scale-mode = Mode d’échelle
scale-mode-noscale = Taille réelle (100 %)
scale-mode-noscale-tooltip =
    Affiche l’animation à sa taille d’origine, sans zoom.

    Correspond à StageScaleMode.NO_SCALE
scale-mode-showall = Ajuster
scale-mode-showall-tooltip =
    Agrandit l’animation pour remplir la fenêtre autant que possible sans la rogner, en gardant ses proportions.

    Correspond à StageScaleMode.SHOW_ALL
scale-mode-exactfit = Étirer
scale-mode-exactfit-tooltip =
    Remplit toute la fenêtre avec l’animation, sans tenir compte de ses proportions.

    Correspond à StageScaleMode.EXACT_FIT
scale-mode-noborder = Rogner
scale-mode-noborder-tooltip =
    Remplit toute la fenêtre en gardant les proportions, quitte à rogner l’animation.

    Correspond à StageScaleMode.NO_BORDER
scale-mode-force = Forcer
scale-mode-force-tooltip = Empêche l’animation de changer de mode d’échelle et la bloque sur le réglage choisi.
player-version = Version du lecteur
player-runtime = Environnement du lecteur
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Fréquence d’images personnalisée
custom-framerate-suffix = {" "} ips
dummy-external-interface = External Interface factice
