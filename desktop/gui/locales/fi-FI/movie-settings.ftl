network-settings = Verkkoasetukset
player-settings = Soittimen asetukset
movie-parameters = Elokuvan parametrit
custom-base-url = Oma perus-URL
spoof-swf-url = Väärennä SWF:n URL
referer-url = Viittaava URL (Referer)
cookie = Eväste
proxy = Välityspalvelin
upgrade-http = Vaihda HTTP HTTPS:ksi
tcp-connections = TCP-yhteydet
tcp-connections-allow = Salli
tcp-connections-ask = Kysy
tcp-connections-deny = Estä
open-url-mode = Linkkien avaus
open-url-mode-allow = Salli
open-url-mode-confirm = Kysy
open-url-mode-deny = Estä
load-behavior = Lataustapa
load-behavior-streaming = Suoratoisto
load-behavior-delayed = Viivästetty
load-behavior-blocking = Estävä
max-execution-duration = Suurin suoritusaika
max-execution-duration-suffix = {" "} s
quality = Laatu
quality-low = Matala
quality-medium = Keskitaso
quality-high = Korkea
quality-best = Paras
quality-high8x8 = Korkea (8x8)
quality-high8x8linear = Korkea (8x8), lineaarinen
quality-high16x16 = Korkea (16x16)
quality-high16x16linear = Korkea (16x16), lineaarinen
letterbox = Mustat palkit
letterbox-fullscreen = Vain koko näytössä
letterbox-on = Päällä
letterbox-off = Pois
align = Näyttämön tasaus
align-center = Keskelle
align-top = Ylös
align-bottom = Alas
align-left = Vasemmalle
align-right = Oikealle
align-top-left = Vasen yläkulma
align-bottom-left = Vasen alakulma
align-top-right = Oikea yläkulma
align-bottom-right = Oikea alakulma
align-force = Pakota
scale-mode = Skaalaustila
scale-mode-noscale = Skaalaamaton (100 %)
scale-mode-noscale-tooltip =
    Näyttää elokuvan alkuperäisessä koossa ilman zoomausta.

    Vastaa asetusta StageScaleMode.NO_SCALE
scale-mode-showall = Sovita
scale-mode-showall-tooltip =
    Zoomaa elokuvan täyttämään ikkunan niin paljon kuin mahdollista rajaamatta ja kuvasuhde säilyttäen.

    Vastaa asetusta StageScaleMode.SHOW_ALL
scale-mode-exactfit = Venytä
scale-mode-exactfit-tooltip =
    Elokuva täyttää koko ikkunan kuvasuhteesta välittämättä.

    Vastaa asetusta StageScaleMode.EXACT_FIT
scale-mode-noborder = Rajaa
scale-mode-noborder-tooltip =
    Täyttää koko ikkunan kuvasuhde säilyttäen ja rajaa elokuvaa tarvittaessa.

    Vastaa asetusta StageScaleMode.NO_BORDER
scale-mode-force = Pakota
scale-mode-force-tooltip = Estää elokuvaa vaihtamasta skaalaustilaa ja lukitsee sen valittuun asetukseen.
player-version = Soittimen versio
player-runtime = Soittimen ajoympäristö
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Oma kuvataajuus
custom-framerate-suffix = {" "} fps
dummy-external-interface = Vale-External Interface
