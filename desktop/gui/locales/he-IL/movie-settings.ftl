network-settings = הגדרות רשת
player-settings = הגדרות הנגן
movie-parameters = פרמטרים של הסרט
custom-base-url = כתובת בסיס מותאמת
spoof-swf-url = התחזות לכתובת SWF
referer-url = כתובת מפנה (Referer)
cookie = עוגייה
proxy = שרת מתווך
upgrade-http = שדרוג HTTP ל־HTTPS
tcp-connections = חיבורי TCP
tcp-connections-allow = לאפשר
tcp-connections-ask = לשאול
tcp-connections-deny = לדחות
open-url-mode = פתיחת קישורים
open-url-mode-allow = לאפשר
open-url-mode-confirm = לשאול
open-url-mode-deny = לדחות
load-behavior = אופן הטעינה
load-behavior-streaming = הזרמה
load-behavior-delayed = מושהית
load-behavior-blocking = חוסמת
max-execution-duration = משך ריצה מרבי
max-execution-duration-suffix = {" "} שניות
quality = איכות
quality-low = נמוכה
quality-medium = בינונית
quality-high = גבוהה
quality-best = מיטבית
quality-high8x8 = גבוהה (8x8)
quality-high8x8linear = גבוהה (8x8) לינארית
quality-high16x16 = גבוהה (16x16)
quality-high16x16linear = גבוהה (16x16) לינארית
letterbox = פסים שחורים
letterbox-fullscreen = במסך מלא בלבד
letterbox-on = מופעל
letterbox-off = כבוי
align = יישור הבמה
align-center = מרכז
align-top = למעלה
align-bottom = למטה
align-left = שמאל
align-right = ימין
align-top-left = למעלה משמאל
align-bottom-left = למטה משמאל
align-top-right = למעלה מימין
align-bottom-right = למטה מימין
align-force = לכפות
scale-mode = מצב קנה מידה
scale-mode-noscale = ללא שינוי גודל (100%)
scale-mode-noscale-tooltip =
    מציג את הסרט בגודלו המקורי, ללא הגדלה.

    תואם ל־StageScaleMode.NO_SCALE
scale-mode-showall = התאמה לחלון
scale-mode-showall-tooltip =
    מגדיל את הסרט כדי למלא את החלון ככל האפשר בלי לחתוך, תוך שמירה על יחס הממדים.

    תואם ל־StageScaleMode.SHOW_ALL
scale-mode-exactfit = מתיחה לחלון
scale-mode-exactfit-tooltip =
    ממלא את כל החלון בסרט, בלי להתחשב ביחס הממדים.

    תואם ל־StageScaleMode.EXACT_FIT
scale-mode-noborder = חיתוך לחלון
scale-mode-noborder-tooltip =
    ממלא את כל החלון תוך שמירה על יחס הממדים, וחותך את הסרט במידת הצורך.

    תואם ל־StageScaleMode.NO_BORDER
scale-mode-force = לכפות
scale-mode-force-tooltip = מונע מהסרט לשנות את מצב קנה המידה ונועל אותו להגדרה שנבחרה.
player-version = גרסת הנגן
player-runtime = סביבת הריצה של הנגן
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = קצב פריימים מותאם
custom-framerate-suffix = {" "} פריימים לשנייה
dummy-external-interface = External Interface מדומה
