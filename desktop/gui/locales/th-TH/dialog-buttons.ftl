dialog-ok = ตกลง
dialog-cancel = ยกเลิก
dialog-show-all-files = แสดงไฟล์ทั้งหมด
