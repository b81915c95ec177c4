bookmarks-dialog = Hallitse kirjanmerkkejä
bookmark-dialog-add = Lisää kirjanmerkki
bookmarks-dialog-no-bookmarks = Kirjanmerkkejä ei vielä ole
bookmarks-dialog-not-selected = Ei näytettävää
bookmarks-dialog-name = Nimi
bookmarks-dialog-location = Sijainti
