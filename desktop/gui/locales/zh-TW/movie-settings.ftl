network-settings = 網路設定
player-settings = 播放器設定
movie-parameters = 影片參數
custom-base-url = 自訂基底網址
spoof-swf-url = 偽裝 SWF 網址
referer-url = 參照網址 (Referer)
cookie = Cookie
proxy = 代理伺服器
upgrade-http = 將 HTTP 升級為 HTTPS
tcp-connections = TCP 連線
tcp-connections-allow = 允許
tcp-connections-ask = 詢問
tcp-connections-deny = 拒絕
open-url-mode = 開啟連結
open-url-mode-allow = 允許
open-url-mode-confirm = 詢問
open-url-mode-deny = 拒絕
load-behavior = 載入方式
load-behavior-streaming = 串流
load-behavior-delayed = 延遲
load-behavior-blocking = 封鎖式
max-execution-duration = 最長執行時間
max-execution-duration-suffix = {" "} 秒
quality = 品質
quality-low = 低
quality-medium = 中
quality-high = 高
quality-best = 最佳
quality-high8x8 = 高 (8x8)
quality-high8x8linear = 高 (8x8) 線性
quality-high16x16 = 高 (16x16)
quality-high16x16linear = 高 (16x16) 線性
letterbox = 黑邊
letterbox-fullscreen = 僅限全螢幕
letterbox-on = 開啟
letterbox-off = 關閉
align = 舞台對齊
align-center = 置中
align-top = 上
align-bottom = 下
align-left = 左
align-right = 右
align-top-left = 左上
align-bottom-left = 左下
align-top-right = 右上
align-bottom-right = 右下
align-force = 強制
scale-mode = 縮放模式
scale-mode-noscale = 不縮放 (100%)
scale-mode-noscale-tooltip =
    以原始大小顯示影片，不做任何縮放。

    對應 StageScaleMode.NO_SCALE
scale-mode-showall = 縮放以符合
scale-mode-showall-tooltip =
    在不裁切並維持長寬比的前提下，將影片縮放到盡量填滿視窗。

    對應 StageScaleMode.SHOW_ALL
scale-mode-exactfit = 延展以符合
scale-mode-exactfit-tooltip =
    讓影片填滿整個視窗，不考慮長寬比。

    對應 StageScaleMode.EXACT_FIT
scale-mode-noborder = 裁切以符合
scale-mode-noborder-tooltip =
    維持長寬比填滿整個視窗，必要時裁切影片。

    對應 StageScaleMode.NO_BORDER
scale-mode-force = 強制
scale-mode-force-tooltip = 防止影片變更縮放模式，將其鎖定在所選的設定。
player-version = 播放器版本
player-runtime = 播放器執行環境
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = 自訂影格速率
custom-framerate-suffix = {" "} fps
dummy-external-interface = 虛擬外部介面
