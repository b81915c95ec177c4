network-settings = 网络设置
player-settings = 播放器设置
movie-parameters = 影片参数
custom-base-url = 自定义基础网址
spoof-swf-url = 伪装 SWF 网址
referer-url = 来源网址 (Referer)
cookie = Cookie
proxy = 代理
upgrade-http = 将 HTTP 升级为 HTTPS
tcp-connections = TCP 连接
tcp-connections-allow = 允许
tcp-connections-ask = 询问
tcp-connections-deny = 拒绝
open-url-mode = 打开链接
open-url-mode-allow = 允许
open-url-mode-confirm = 询问
open-url-mode-deny = 拒绝
load-behavior = 加载方式
load-behavior-streaming = 流式
load-behavior-delayed = 延迟
load-behavior-blocking = 阻塞
max-execution-duration = 最长执行时间
max-execution-duration-suffix = {" "} 秒
quality = 画质
quality-low = 低
quality-medium = 中
quality-high = 高
quality-best = 最佳
quality-high8x8 = 高 (8x8)
quality-high8x8linear = 高 (8x8) 线性
quality-high16x16 = 高 (16x16)
quality-high16x16linear = 高 (16x16) 线性
letterbox = 黑边
letterbox-fullscreen = 仅全屏时
letterbox-on = 开
letterbox-off = 关
align = 舞台对齐
align-center = 居中
align-top = 顶部
align-bottom = 底部
align-left = 左
align-right = 右
align-top-left = 左上
align-bottom-left = 左下
align-top-right = 右上
align-bottom-right = 右下
align-force = 强制
scale-mode = 缩放模式
scale-mode-noscale = 不缩放 (100%)
scale-mode-noscale-tooltip =
    以原始大小显示影片，不做任何缩放。

    对应 StageScaleMode.NO_SCALE
scale-mode-showall = 缩放以适应
scale-mode-showall-tooltip =
    在不裁剪并保持宽高比的前提下，尽量让影片填满窗口。

    对应 StageScaleMode.SHOW_ALL
scale-mode-exactfit = 拉伸以适应
scale-mode-exactfit-tooltip =
    让影片填满整个窗口，不考虑宽高比。

    对应 StageScaleMode.EXACT_FIT
scale-mode-noborder = 裁剪以适应
scale-mode-noborder-tooltip =
    保持宽高比填满整个窗口，必要时裁剪影片。

    对应 StageScaleMode.NO_BORDER
scale-mode-force = 强制
scale-mode-force-tooltip = 阻止影片更改缩放模式，将其锁定为所选设置。
player-version = 播放器版本
player-runtime = 播放器运行时
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = 自定义帧率
custom-framerate-suffix = {" "} fps
dummy-external-interface = 虚拟外部接口
