network-access-dialog-title = Solicitud de acceso a la red
network-access-dialog-message = La película actual intenta conectarse al siguiente servidor. ¿Quieres permitirlo?
network-access-dialog-port = (puerto { $port })
network-access-dialog-allow = Permitir
