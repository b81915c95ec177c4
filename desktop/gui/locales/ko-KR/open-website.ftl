open-url-dialog-title = 웹사이트를 여시겠습니까?
open-url-dialog-message = 무비가 다음 웹사이트를 열려고 합니다. 이동하시겠습니까?
open-url-dialog-new-window = 새 창에서 열립니다. 계속하시겠습니까?
open-url-dialog-open = 열기
