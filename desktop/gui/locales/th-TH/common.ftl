language-name = ไทย
start = เริ่ม
save = บันทึก
cancel = ยกเลิก
remove = ลบ
enable = เปิดใช้งาน
disable = ปิดใช้งาน
