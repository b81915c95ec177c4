bookmarks-dialog = ブックマークの管理
bookmark-dialog-add = ブックマークを追加
bookmarks-dialog-no-bookmarks = 現在ブックマークはありません
bookmarks-dialog-not-selected = 表示する項目がありません
bookmarks-dialog-name = 名前
bookmarks-dialog-location = 場所
