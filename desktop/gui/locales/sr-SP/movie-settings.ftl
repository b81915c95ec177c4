network-settings = Мрежна подешавања
player-settings = Подешавања плејера
movie-parameters = Параметри филма
custom-base-url = Прилагођени основни URL
spoof-swf-url = Лажни URL SWF-а
referer-url = URL извора (Referer)
cookie = Колачић
proxy = Прокси
upgrade-http = Пребаци HTTP на HTTPS
tcp-connections = TCP везе
tcp-connections-allow = Дозволи
tcp-connections-ask = Питај
tcp-connections-deny = Одбиј
open-url-mode = Отварање веза
open-url-mode-allow = Дозволи
open-url-mode-confirm = Питај
open-url-mode-deny = Одбиј
load-behavior = Начин учитавања
load-behavior-streaming = Стримовање
load-behavior-delayed = Одложено
load-behavior-blocking = Блокирајуће
max-execution-duration = Најдуже трајање извршавања
max-execution-duration-suffix = {" "} с
quality = Квалитет
quality-low = Низак
quality-medium = Средњи
quality-high = Висок
quality-best = Најбољи
quality-high8x8 = Висок (8x8)
quality-high8x8linear = Висок (8x8), линеарни
quality-high16x16 = Висок (16x16)
quality-high16x16linear = Висок (16x16), линеарни
letterbox = Црне траке
letterbox-fullscreen = Само на целом екрану
letterbox-on = Укључено
letterbox-off = Искључено
align = Поравнање сцене
align-center = Средина
align-top = Горе
align-bottom = Доле
align-left = Лево
align-right = Десно
align-top-left = Горе лево
align-bottom-left = Доле лево
align-top-right = Горе десно
align-bottom-right = Доле десно
align-force = Наметни
scale-mode = Начин скалирања
scale-mode-noscale = Без скалирања (100%)
scale-mode-noscale-tooltip =
    Приказује филм у изворној величини, без увећања.

    Одговара StageScaleMode.NO_SCALE
scale-mode-showall = Уклопи
scale-mode-showall-tooltip =
    Увећава филм да што више испуни прозор без сечења, уз задржавање размере.

    Одговара StageScaleMode.SHOW_ALL
scale-mode-exactfit = Развуци
scale-mode-exactfit-tooltip =
    Филм испуњава цео прозор, без обзира на размеру.

    Одговара StageScaleMode.EXACT_FIT
scale-mode-noborder = Исеци
scale-mode-noborder-tooltip =
    Испуњава цео прозор уз задржавање размере и по потреби сече филм.

    Одговара StageScaleMode.NO_BORDER
scale-mode-force = Наметни
scale-mode-force-tooltip = Спречава филм да промени начин скалирања и закључава га на изабраном подешавању.
player-version = Верзија плејера
player-runtime = Окружење плејера
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Прилагођена брзина кадрова
custom-framerate-suffix = {" "} fps
dummy-external-interface = Лажни External Interface
