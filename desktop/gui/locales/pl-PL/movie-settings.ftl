network-settings = Ustawienia sieci
player-settings = Ustawienia odtwarzacza
movie-parameters = Parametry filmu
custom-base-url = Własny bazowy URL
spoof-swf-url = Podszywaj się pod URL SWF
referer-url = URL odsyłacza (Referer)
cookie = Ciasteczko
proxy = Serwer proxy
upgrade-http = Zamieniaj HTTP na HTTPS
tcp-connections = Połączenia TCP
tcp-connections-allow = Zezwalaj
tcp-connections-ask = Pytaj
tcp-connections-deny = Odmawiaj
open-url-mode = Otwieranie linków
open-url-mode-allow = Zezwalaj
open-url-mode-confirm = Pytaj
open-url-mode-deny = Odmawiaj
load-behavior = Sposób wczytywania
load-behavior-streaming = Strumieniowe
load-behavior-delayed = Opóźnione
load-behavior-blocking = Blokujące
max-execution-duration = Maksymalny czas wykonania
max-execution-duration-suffix = {" "} s
quality = Jakość
quality-low = Niska
quality-medium = Średnia
quality-high = Wysoka
quality-best = Najlepsza
quality-high8x8 = Wysoka (8x8)
quality-high8x8linear = Wysoka (8x8) liniowa
quality-high16x16 = Wysoka (16x16)
quality-high16x16linear = Wysoka (16x16) liniowa
letterbox = Czarne pasy
letterbox-fullscreen = Tylko na pełnym ekranie
letterbox-on = Wł.
letterbox-off = Wył.
align = Wyrównanie sceny
align-center = Środek
align-top = Góra
align-bottom = Dół
align-left = Lewo
align-right = Prawo
align-top-left = Lewy górny róg
align-bottom-left = Lewy dolny róg
align-top-right = Prawy górny róg
align-bottom-right = Prawy dolny róg
align-force = Wymuś
scale-mode = Tryb skalowania
scale-mode-noscale = Bez skalowania (100%)
scale-mode-noscale-tooltip =
    Wyświetla film w oryginalnym rozmiarze, bez powiększenia.

    Odpowiada StageScaleMode.NO_SCALE
scale-mode-showall = Dopasuj
scale-mode-showall-tooltip =
    Powiększa film tak, by jak najlepiej wypełnił okno bez przycinania, z zachowaniem proporcji.

    Odpowiada StageScaleMode.SHOW_ALL
scale-mode-exactfit = Rozciągnij
scale-mode-exactfit-tooltip =
    Sprawia, że film wypełnia całe okno, bez względu na proporcje.

    Odpowiada StageScaleMode.EXACT_FIT
scale-mode-noborder = Przytnij
scale-mode-noborder-tooltip =
    Wypełnia całe okno z zachowaniem proporcji, w razie potrzeby przycinając film.

    Odpowiada StageScaleMode.NO_BORDER
scale-mode-force = Wymuś
scale-mode-force-tooltip = Nie pozwala filmowi zmienić trybu skalowania i blokuje go na wybranym ustawieniu.
player-version = Wersja odtwarzacza
player-runtime = Środowisko odtwarzacza
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Własna liczba klatek
custom-framerate-suffix = {" "} kl./s
dummy-external-interface = Atrapa External Interface
