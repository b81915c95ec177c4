network-access-dialog-title = 네트워크 접근 요청
network-access-dialog-message = 현재 무비가 다음 호스트에 연결하려고 합니다. 허용하시겠습니까?
network-access-dialog-port = (포트 { $port })
network-access-dialog-allow = 허용
