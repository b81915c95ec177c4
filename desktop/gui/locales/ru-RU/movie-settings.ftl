network-settings = Сетевые настройки
player-settings = Настройки проигрывателя
movie-parameters = Параметры ролика
custom-base-url = Свой базовый URL
spoof-swf-url = Подменять URL SWF
referer-url = URL источника (Referer)
cookie = Cookie
proxy = Прокси
upgrade-http = Переводить HTTP на HTTPS
tcp-connections = TCP-подключения
tcp-connections-allow = Разрешать
tcp-connections-ask = Спрашивать
tcp-connections-deny = Запрещать
open-url-mode = Открытие ссылок
open-url-mode-allow = Разрешать
open-url-mode-confirm = Спрашивать
open-url-mode-deny = Запрещать
load-behavior = Способ загрузки
load-behavior-streaming = Потоковая
load-behavior-delayed = Отложенная
load-behavior-blocking = Блокирующая
max-execution-duration = Макс. время выполнения
max-execution-duration-suffix = {" "} с
quality = Качество
quality-low = Низкое
quality-medium = Среднее
quality-high = Высокое
quality-best = Наилучшее
quality-high8x8 = Высокое (8x8)
quality-high8x8linear = Высокое (8x8), линейное
quality-high16x16 = Высокое (16x16)
quality-high16x16linear = Высокое (16x16), линейное
letterbox = Чёрные полосы
letterbox-fullscreen = Только во весь экран
letterbox-on = Вкл.
letterbox-off = Выкл.
align = Выравнивание сцены
align-center = По центру
align-top = Сверху
align-bottom = Снизу
align-left = Слева
align-right = Справа
align-top-left = Сверху слева
align-bottom-left = Снизу слева
align-top-right = Сверху справа
align-bottom-right = Снизу справа
align-force = Закрепить
scale-mode = Масштабирование
scale-mode-noscale = Без масштаба (100%)
scale-mode-noscale-tooltip =
    Показывает ролик в исходном размере, без увеличения.

    Соответствует StageScaleMode.NO_SCALE
scale-mode-showall = Вписать
scale-mode-showall-tooltip =
    Увеличивает ролик, насколько возможно, без обрезки и с сохранением пропорций.

    Соответствует StageScaleMode.SHOW_ALL
scale-mode-exactfit = Растянуть
scale-mode-exactfit-tooltip =
    Растягивает ролик на всё окно без учёта пропорций.

    Соответствует StageScaleMode.EXACT_FIT
scale-mode-noborder = Заполнить с обрезкой
scale-mode-noborder-tooltip =
    Заполняет всё окно с сохранением пропорций, при необходимости обрезая ролик.

    Соответствует StageScaleMode.NO_BORDER
scale-mode-force = Закрепить
scale-mode-force-tooltip = Не даёт ролику менять режим масштабирования и закрепляет выбранный.
player-version = Версия проигрывателя
player-runtime = Среда выполнения
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Своя частота кадров
custom-framerate-suffix = {" "} кадр/с
dummy-external-interface = Заглушка External Interface
