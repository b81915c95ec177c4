network-access-dialog-title = בקשת גישה לרשת
network-access-dialog-message = הסרט הנוכחי מנסה להתחבר למארח הבא. לאפשר זאת?
network-access-dialog-port = (פורט { $port })
network-access-dialog-allow = לאפשר
