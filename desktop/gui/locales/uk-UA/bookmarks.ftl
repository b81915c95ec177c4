bookmarks-dialog = Керування закладками
bookmark-dialog-add = Додати закладку
bookmarks-dialog-no-bookmarks = Закладок поки немає
bookmarks-dialog-not-selected = Нічого показати
bookmarks-dialog-name = Назва
bookmarks-dialog-location = Адреса
