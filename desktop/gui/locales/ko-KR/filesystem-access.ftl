filesystem-access-dialog-title = 파일 시스템 접근 요청
filesystem-access-dialog-message = 현재 무비가 다음 파일을 읽으려고 합니다. 허용하시겠습니까?
filesystem-access-dialog-allow-remember-message = 이번 세션 동안 다음 폴더의 파일에 대해 다시 묻지 않기:
filesystem-access-dialog-allow-remember = 허용 및 기억
filesystem-access-dialog-allow = 허용
