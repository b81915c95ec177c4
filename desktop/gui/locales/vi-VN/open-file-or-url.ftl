open-dialog = Mở tệp hoặc URL
open-dialog-path = Tệp hoặc URL
open-dialog-add-parameter = Thêm
open-dialog-remove-parameter = Xóa
open-dialog-remove-parameters = Xóa tất cả
