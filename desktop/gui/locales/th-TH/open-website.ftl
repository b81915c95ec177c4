open-url-dialog-title = เปิดเว็บไซต์หรือไม่
open-url-dialog-open = เปิด
