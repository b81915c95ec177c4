bookmarks-dialog = 管理書籤
bookmark-dialog-add = 新增書籤
bookmarks-dialog-no-bookmarks = 目前沒有任何書籤
bookmarks-dialog-not-selected = 沒有可顯示的內容
bookmarks-dialog-name = 名稱
bookmarks-dialog-location = 位置
