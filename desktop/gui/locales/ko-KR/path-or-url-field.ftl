path-or-url-field-open-file = 파일 열기
path-or-url-field-open-directory = 폴더 열기
