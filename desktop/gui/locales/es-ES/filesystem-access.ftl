filesystem-access-dialog-title = Solicitud de acceso a archivos
filesystem-access-dialog-message = La película actual intenta leer el siguiente archivo. ¿Quieres permitirlo?
filesystem-access-dialog-allow-remember-message = No volver a preguntar por archivos de la siguiente carpeta durante esta sesión:
filesystem-access-dialog-allow-remember = Permitir y recordar
filesystem-access-dialog-allow = Permitir
