network-settings = ネットワーク設定
player-settings = プレーヤー設定
movie-parameters = ムービーのパラメーター
custom-base-url = カスタムベース URL
spoof-swf-url = SWF の URL を偽装
referer-url = リファラー URL
cookie = Cookie
proxy = プロキシ
upgrade-http = HTTP を HTTPS に切り替える
tcp-connections = TCP 接続
tcp-connections-allow = 許可
tcp-connections-ask = 確認
tcp-connections-deny = 拒否
open-url-mode = リンクを開く
open-url-mode-allow = 許可
open-url-mode-confirm = 確認
open-url-mode-deny = 拒否
load-behavior = 読み込み方法
load-behavior-streaming = ストリーミング
load-behavior-delayed = 遅延
load-behavior-blocking = ブロッキング
max-execution-duration = 最大実行時間
max-execution-duration-suffix = {" "} 秒
quality = 画質
quality-low = 低
quality-medium = 中
quality-high = 高
quality-best = 最高
quality-high8x8 = 高 (8x8)
quality-high8x8linear = 高 (8x8) リニア
quality-high16x16 = 高 (16x16)
quality-high16x16linear = 高 (16x16) リニア
letterbox = レターボックス
letterbox-fullscreen = 全画面表示のときのみ
letterbox-on = オン
letterbox-off = オフ
align = ステージの配置
align-center = 中央
align-top = 上
align-bottom = 下
align-left = 左
align-right = 右
align-top-left = 左上
align-bottom-left = 左下
align-top-right = 右上
align-bottom-right = 右下
align-force = 固定
scale-mode = 拡大縮小モード
scale-mode-noscale = 拡大縮小なし (100%)
scale-mode-noscale-tooltip =
    ムービーを拡大せず、元のサイズで表示します。

    StageScaleMode.NO_SCALE に相当
scale-mode-showall = 全体を表示
scale-mode-showall-tooltip =
    縦横比を保ったまま、切り取らずにウィンドウいっぱいまでムービーを拡大します。

    StageScaleMode.SHOW_ALL に相当
scale-mode-exactfit = 引き伸ばし
scale-mode-exactfit-tooltip =
    縦横比を無視して、ムービーでウィンドウ全体を埋めます。

    StageScaleMode.EXACT_FIT に相当
scale-mode-noborder = 切り取って全体を埋める
scale-mode-noborder-tooltip =
    縦横比を保ったままウィンドウ全体を埋め、必要に応じてムービーを切り取ります。

    StageScaleMode.NO_BORDER に相当
scale-mode-force = 固定
scale-mode-force-tooltip = ムービーが拡大縮小モードを変更できないようにし、選択した設定に固定します。
player-version = プレーヤーのバージョン
player-runtime = プレーヤーのランタイム
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = カスタムフレームレート
custom-framerate-suffix = {" "} fps
dummy-external-interface = ダミーの External Interface
