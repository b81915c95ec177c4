network-access-dialog-title = ネットワークへのアクセス要求
network-access-dialog-message = 現在のムービーが次のホストに接続しようとしています。許可しますか？
network-access-dialog-port = (ポート { $port })
network-access-dialog-allow = 許可
