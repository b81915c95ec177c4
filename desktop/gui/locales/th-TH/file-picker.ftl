file-picker-title-open-file = เปิดไฟล์เดียว
file-picker-title-open-directory = เปิดโฟลเดอร์
file-picker-filter-all = ไฟล์ทั้งหมด
