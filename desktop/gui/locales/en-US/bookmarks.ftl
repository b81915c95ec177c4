bookmarks-dialog = Manage Bookmarks
bookmark-dialog-add = Add Bookmark
bookmarks-dialog-no-bookmarks = There are no bookmarks right now
bookmarks-dialog-not-selected = Nothing to show
bookmarks-dialog-name = Name
bookmarks-dialog-location = Location
