open-url-dialog-title = فتح الموقع؟
open-url-dialog-message = يريد الفيلم فتح الموقع التالي، هل تريد الانتقال إليه؟
open-url-dialog-new-window = سيُفتح في نافذة جديدة، هل أنت متأكد؟
open-url-dialog-open = فتح
