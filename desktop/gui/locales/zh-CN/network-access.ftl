network-access-dialog-title = 请求访问网络
network-access-dialog-message = 当前影片正尝试连接以下主机。是否允许？
network-access-dialog-port = （端口 { $port }）
network-access-dialog-allow = 允许
