bookmarks-dialog = 북마크 관리
bookmark-dialog-add = 북마크 추가
bookmarks-dialog-no-bookmarks = 현재 북마크가 없습니다
bookmarks-dialog-not-selected = 표시할 항목이 없습니다
bookmarks-dialog-name = 이름
bookmarks-dialog-location = 위치
