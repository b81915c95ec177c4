open-url-dialog-title = Mở trang web?
open-url-dialog-message = Phim muốn mở trang web sau, bạn có muốn đến đó không?
open-url-dialog-new-window = Trang sẽ mở trong cửa sổ mới, bạn chắc chứ?
open-url-dialog-open = Mở
