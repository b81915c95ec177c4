network-settings = Мережеві налаштування
player-settings = Налаштування програвача
movie-parameters = Параметри ролика
custom-base-url = Власна базова URL-адреса
spoof-swf-url = Підміняти URL SWF
referer-url = URL джерела (Referer)
cookie = Cookie
proxy = Проксі
upgrade-http = Переводити HTTP на HTTPS
tcp-connections = TCP-з’єднання
tcp-connections-allow = Дозволяти
tcp-connections-ask = Питати
tcp-connections-deny = Забороняти
open-url-mode = Відкриття посилань
open-url-mode-allow = Дозволяти
open-url-mode-confirm = Питати
open-url-mode-deny = Забороняти
load-behavior = Спосіб завантаження
load-behavior-streaming = Потокове
load-behavior-delayed = Відкладене
load-behavior-blocking = Блокувальне
max-execution-duration = Макс. час виконання
max-execution-duration-suffix = {" "} с
quality = Якість
quality-low = Низька
quality-medium = Середня
quality-high = Висока
quality-best = Найкраща
quality-high8x8 = Висока (8x8)
quality-high8x8linear = Висока (8x8), лінійна
quality-high16x16 = Висока (16x16)
quality-high16x16linear = Висока (16x16), лінійна
letterbox = Чорні смуги
letterbox-fullscreen = Лише на весь екран
letterbox-on = Увімк.
letterbox-off = Вимк.
align = Вирівнювання сцени
align-center = По центру
align-top = Угорі
align-bottom = Унизу
align-left = Ліворуч
align-right = Праворуч
align-top-left = Угорі ліворуч
align-bottom-left = Унизу ліворуч
align-top-right = Угорі праворуч
align-bottom-right = Унизу праворуч
align-force = Закріпити
scale-mode = Масштабування
scale-mode-noscale = Без масштабу (100%)
scale-mode-noscale-tooltip =
    Показує ролик у первісному розмірі, без збільшення.

    Відповідає StageScaleMode.NO_SCALE
scale-mode-showall = Вписати
scale-mode-showall-tooltip =
    Збільшує ролик, наскільки можливо, без обрізання і зі збереженням пропорцій.

    Відповідає StageScaleMode.SHOW_ALL
scale-mode-exactfit = Розтягнути
scale-mode-exactfit-tooltip =
    Розтягує ролик на все вікно без урахування пропорцій.

    Відповідає StageScaleMode.EXACT_FIT
scale-mode-noborder = Заповнити з обрізанням
scale-mode-noborder-tooltip =
    Заповнює все вікно зі збереженням пропорцій, за потреби обрізаючи ролик.

    Відповідає StageScaleMode.NO_BORDER
scale-mode-force = Закріпити
scale-mode-force-tooltip = Не дає ролику змінювати режим масштабування і закріплює вибраний.
player-version = Версія програвача
player-runtime = Середовище виконання
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Власна частота кадрів
custom-framerate-suffix = {" "} кадр/с
dummy-external-interface = Заглушка External Interface
