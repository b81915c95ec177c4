message-dialog-root-movie-load-error-title = โหลดภาพยนตร์ไม่สำเร็จ
message-dialog-root-movie-load-error-description = ไม่สามารถเปิดหรือดาวน์โหลดภาพยนตร์นี้ได้
