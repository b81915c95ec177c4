network-access-dialog-title = Ağ erişimi isteniyor
network-access-dialog-message = Geçerli film aşağıdaki sunucuya bağlanmaya çalışıyor. İzin vermek istiyor musunuz?
network-access-dialog-port = (bağlantı noktası { $port })
network-access-dialog-allow = İzin ver
