bookmarks-dialog = Управление закладками
bookmark-dialog-add = Добавить закладку
bookmarks-dialog-no-bookmarks = Закладок пока нет
bookmarks-dialog-not-selected = Нечего показать
bookmarks-dialog-name = Название
bookmarks-dialog-location = Адрес
