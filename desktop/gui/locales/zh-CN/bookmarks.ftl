bookmarks-dialog = 管理书签
bookmark-dialog-add = 添加书签
bookmarks-dialog-no-bookmarks = 目前没有书签
bookmarks-dialog-not-selected = 没有可显示的内容
bookmarks-dialog-name = 名称
bookmarks-dialog-location = 位置
