filesystem-access-dialog-title = 请求访问文件系统
filesystem-access-dialog-message = 当前影片正尝试读取以下文件。是否允许？
filesystem-access-dialog-allow-remember-message = 在本次会话中不再询问以下文件夹中的文件：
filesystem-access-dialog-allow-remember = 允许并记住
filesystem-access-dialog-allow = 允许
