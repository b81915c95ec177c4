network-access-dialog-title = 要求存取網路
network-access-dialog-message = 目前的影片正嘗試連線到下列主機。是否允許？
network-access-dialog-port = （連接埠 { $port }）
network-access-dialog-allow = 允許
