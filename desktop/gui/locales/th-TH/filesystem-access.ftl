filesystem-access-dialog-title = ขอสิทธิ์เข้าถึงไฟล์
filesystem-access-dialog-allow = อนุญาต
