bookmarks-dialog = Управљање обележивачима
bookmark-dialog-add = Додај обележивач
bookmarks-dialog-no-bookmarks = Тренутно нема обележивача
bookmarks-dialog-not-selected = Нема шта да се прикаже
bookmarks-dialog-name = Назив
bookmarks-dialog-location = Локација
