network-settings = Cài đặt mạng
player-settings = Cài đặt trình phát
movie-parameters = Tham số phim
custom-base-url = URL gốc tùy chỉnh
spoof-swf-url = Giả mạo URL của SWF
referer-url = URL giới thiệu (Referer)
cookie = Cookie
proxy = Proxy
upgrade-http = Nâng HTTP lên HTTPS
tcp-connections = Kết nối TCP
tcp-connections-allow = Cho phép
tcp-connections-ask = Hỏi
tcp-connections-deny = Từ chối
open-url-mode = Mở liên kết
open-url-mode-allow = Cho phép
open-url-mode-confirm = Hỏi
open-url-mode-deny = Từ chối
load-behavior = Cách tải
load-behavior-streaming = Truyền dần
load-behavior-delayed = Trì hoãn
load-behavior-blocking = Chặn
max-execution-duration = Thời gian chạy tối đa
max-execution-duration-suffix = {" "} giây
quality = Chất lượng
quality-low = Thấp
quality-medium = Trung bình
quality-high = Cao
quality-best = Tốt nhất
quality-high8x8 = Cao (8x8)
quality-high8x8linear = Cao (8x8) tuyến tính
quality-high16x16 = Cao (16x16)
quality-high16x16linear = Cao (16x16) tuyến tính
letterbox = Viền đen
letterbox-fullscreen = Chỉ khi toàn màn hình
letterbox-on = Bật
letterbox-off = Tắt
align = Căn chỉnh sân khấu
align-center = Giữa
align-top = Trên
align-bottom = Dưới
align-left = Trái
align-right = Phải
align-top-left = Trên bên trái
align-bottom-left = Dưới bên trái
align-top-right = Trên bên phải
align-bottom-right = Dưới bên phải
align-force = Ép buộc
scale-mode = Chế độ co giãn
scale-mode-noscale = Không co giãn (100%)
scale-mode-noscale-tooltip =
    Hiển thị phim ở kích thước gốc, không phóng to.

    Tương ứng với StageScaleMode.NO_SCALE
scale-mode-showall = Phóng vừa khung
scale-mode-showall-tooltip =
    Phóng phim lấp đầy cửa sổ nhiều nhất có thể mà không cắt xén, giữ nguyên tỉ lệ khung hình.

    Tương ứng với StageScaleMode.SHOW_ALL
scale-mode-exactfit = Kéo giãn vừa khung
scale-mode-exactfit-tooltip =
    Làm phim lấp đầy toàn bộ cửa sổ, không giữ tỉ lệ khung hình.

    Tương ứng với StageScaleMode.EXACT_FIT
scale-mode-noborder = Cắt vừa khung
scale-mode-noborder-tooltip =
    Lấp đầy toàn bộ cửa sổ và giữ tỉ lệ khung hình, cắt bớt phim khi cần.

    Tương ứng với StageScaleMode.NO_BORDER
scale-mode-force = Ép buộc
scale-mode-force-tooltip = Ngăn phim đổi chế độ co giãn, khóa nó ở thiết lập đã chọn.
player-version = Phiên bản trình phát
player-runtime = Môi trường chạy của trình phát
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = Tốc độ khung hình tùy chỉnh
custom-framerate-suffix = {" "} fps
dummy-external-interface = External Interface giả
