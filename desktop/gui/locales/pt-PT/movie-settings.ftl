network-settings = Definições de rede
player-settings = Definições do reprodutor
movie-parameters = Parâmetros do filme
custom-base-url = URL base personalizada
spoof-swf-url = Falsificar URL do SWF
referer-url = URL de referência
cookie = Cookie
proxy = Proxy
upgrade-http = Mudar de HTTP para HTTPS
tcp-connections = Ligações TCP
tcp-connections-allow = Permitir
tcp-connections-ask = Perguntar
tcp-connections-deny = Negar
open-url-mode = Abrir links
open-url-mode-allow = Permitir
open-url-mode-confirm = Perguntar
open-url-mode-deny = Negar
load-behavior = Modo de carregamento
load-behavior-streaming = Progressivo
load-behavior-delayed = Adiado
load-behavior-blocking = Bloqueante
max-execution-duration = Duração máxima de execução
max-execution-duration-suffix = {" "} s
quality = Qualidade
quality-low = Baixa
quality-medium = Média
quality-high = Alta
quality-best = Máxima
quality-high8x8 = Alta (8x8)
quality-high8x8linear = Alta (8x8) linear
quality-high16x16 = Alta (16x16)
quality-high16x16linear = Alta (16x16) linear
letterbox = Barras pretas
letterbox-fullscreen = Só em ecrã inteiro
letterbox-on = Ativas
letterbox-off = Desativadas
align = Alinhamento do palco
align-center = Centro
align-top = Topo
align-bottom = Base
align-left = Esquerda
align-right = Direita
align-top-left = Superior esquerdo
align-bottom-left = Inferior esquerdo
align-top-right = Superior direito
align-bottom-right = Inferior direito
align-force = Forçar
scale-mode = Modo de escala
scale-mode-noscale = Sem escala (100%)
scale-mode-noscale-tooltip =
    Mostra o filme no tamanho original, sem zoom.

    Corresponde a StageScaleMode.NO_SCALE
scale-mode-showall = Ajustar
scale-mode-showall-tooltip =
    Amplia o filme para preencher a janela o máximo possível sem cortar, mantendo a proporção.

    Corresponde a StageScaleMode.SHOW_ALL
scale-mode-exactfit = Esticar
scale-mode-exactfit-tooltip =
    Faz o filme preencher a janela inteira, sem respeitar a proporção.

    Corresponde a StageScaleMode.EXACT_FIT
scale-mode-noborder = Cortar
scale-mode-noborder-tooltip =
    Preenche a janela inteira mantendo a proporção e corta o filme se necessário.

    Corresponde a StageScaleMode.NO_BORDER
scale-mode-force = Forçar
scale-mode-force-tooltip = Impede que o filme mude o modo de escala, bloqueando-o na definição escolhida.
player-version = Versão do reprodutor
player-runtime = Ambiente do reprodutor
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Taxa de quadros personalizada
custom-framerate-suffix = {" "} fps
dummy-external-interface = External Interface fictícia
