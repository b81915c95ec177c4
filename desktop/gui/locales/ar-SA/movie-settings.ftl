network-settings = إعدادات الشبكة
player-settings = إعدادات المشغّل
movie-parameters = معاملات الفيلم
custom-base-url = عنوان URL أساسي مخصص
spoof-swf-url = انتحال عنوان SWF
referer-url = عنوان المُحيل
cookie = ملف تعريف الارتباط
proxy = الوكيل
upgrade-http = ترقية HTTP إلى HTTPS
tcp-connections = اتصالات TCP
tcp-connections-allow = السماح
tcp-connections-ask = السؤال
tcp-connections-deny = الرفض
open-url-mode = فتح الروابط
open-url-mode-allow = السماح
open-url-mode-confirm = السؤال
open-url-mode-deny = الرفض
load-behavior = سلوك التحميل
load-behavior-streaming = بث تدريجي
load-behavior-delayed = مؤجل
load-behavior-blocking = حاجز
max-execution-duration = أقصى مدة للتنفيذ
max-execution-duration-suffix = {" "} ثانية
quality = الجودة
quality-low = منخفضة
quality-medium = متوسطة
quality-high = عالية
quality-best = الأفضل
quality-high8x8 = عالية (8x8)
quality-high8x8linear = عالية (8x8) خطية
quality-high16x16 = عالية (16x16)
quality-high16x16linear = عالية (16x16) خطية
letterbox = أشرطة سوداء
letterbox-fullscreen = في ملء الشاشة فقط
letterbox-on = مفعّلة
letterbox-off = معطّلة
align = محاذاة المسرح
align-center = الوسط
align-top = الأعلى
align-bottom = الأسفل
align-left = اليسار
align-right = اليمين
align-top-left = أعلى اليسار
align-bottom-left = أسفل اليسار
align-top-right = أعلى اليمين
align-bottom-right = أسفل اليمين
align-force = فرض
scale-mode = وضع التحجيم
scale-mode-noscale = دون تحجيم (100%)
scale-mode-noscale-tooltip =
    يعرض الفيلم بحجمه الأصلي دون أي تكبير.

    يوافق StageScaleMode.NO_SCALE
scale-mode-showall = تكبير للملاءمة
scale-mode-showall-tooltip =
    يكبّر الفيلم ليملأ النافذة قدر الإمكان دون قص، مع الحفاظ على نسبة الأبعاد.

    يوافق StageScaleMode.SHOW_ALL
scale-mode-exactfit = تمديد للملاءمة
scale-mode-exactfit-tooltip =
    يجعل الفيلم يملأ النافذة بالكامل دون مراعاة نسبة الأبعاد.

    يوافق StageScaleMode.EXACT_FIT
scale-mode-noborder = قص للملاءمة
scale-mode-noborder-tooltip =
    يملأ النافذة بالكامل مع الحفاظ على نسبة الأبعاد، ويقص الفيلم عند الحاجة.

    يوافق StageScaleMode.NO_BORDER
scale-mode-force = فرض
scale-mode-force-tooltip = يمنع الفيلم من تغيير وضع التحجيم ويثبّته على الإعداد المختار.
player-version = إصدار المشغّل
player-runtime = بيئة تشغيل المشغّل
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = معدل إطارات مخصص
custom-framerate-suffix = {" "} إطار/ث
dummy-external-interface = واجهة خارجية وهمية
