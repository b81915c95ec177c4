open-dialog = 파일 또는 URL 열기
open-dialog-path = 파일 또는 URL
open-dialog-add-parameter = 추가
open-dialog-remove-parameter = 제거
open-dialog-remove-parameters = 모두 제거
