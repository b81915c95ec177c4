open-url-dialog-title = Сайтны ачыргамы?
open-url-dialog-message = Фильм түбәндәге сайтны ачарга тели. Анда күчәсезме?
open-url-dialog-new-window = Ул яңа тәрәзәдә ачылачак. Ышанасызмы?
open-url-dialog-open = Ачу
