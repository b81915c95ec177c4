dialog-ok = 확인
dialog-cancel = 취소
dialog-show-all-files = 모든 파일 표시
