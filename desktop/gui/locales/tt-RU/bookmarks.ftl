bookmarks-dialog = Кыстыргычлар белән идарә итү
bookmark-dialog-add = Кыстыргыч өстәү
bookmarks-dialog-no-bookmarks = Хәзергә кыстыргычлар юк
bookmarks-dialog-not-selected = Күрсәтергә бернәрсә дә юк
bookmarks-dialog-name = Исем
bookmarks-dialog-location = Урын
