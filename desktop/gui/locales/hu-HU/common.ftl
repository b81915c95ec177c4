language-name = Magyar
start = Indítás
save = Mentés
cancel = Mégse
remove = Eltávolítás
enable = Engedélyezés
disable = Letiltás
