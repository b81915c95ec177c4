message-dialog-root-movie-load-error-title = 무비를 불러오지 못했습니다
message-dialog-root-movie-load-error-description = 이 무비를 열거나 다운로드하지 못했습니다.
