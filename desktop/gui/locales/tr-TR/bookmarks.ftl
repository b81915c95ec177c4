bookmarks-dialog = Yer imlerini yönet
bookmark-dialog-add = Yer imi ekle
bookmarks-dialog-no-bookmarks = Şu anda hiç yer imi yok
bookmarks-dialog-not-selected = Gösterilecek bir şey yok
bookmarks-dialog-name = Ad
bookmarks-dialog-location = Konum
