filesystem-access-dialog-title = 要求存取檔案系統
filesystem-access-dialog-message = 目前的影片正嘗試讀取下列檔案。是否允許？
filesystem-access-dialog-allow-remember-message = 在本次工作階段中，不再詢問下列資料夾中的檔案：
filesystem-access-dialog-allow-remember = 允許並記住
filesystem-access-dialog-allow = 允許
