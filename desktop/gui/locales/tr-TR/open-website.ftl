open-url-dialog-title = Web sitesi açılsın mı?
open-url-dialog-message = Film aşağıdaki web sitesini açmak istiyor. Oraya gitmek istiyor musunuz?
open-url-dialog-new-window = Yeni bir pencerede açılacak. Emin misiniz?
open-url-dialog-open = Aç
