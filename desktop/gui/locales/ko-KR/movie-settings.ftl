network-settings = 네트워크 설정
player-settings = 플레이어 설정
movie-parameters = 무비 매개변수
custom-base-url = 사용자 지정 기본 URL
spoof-swf-url = SWF URL 위장
referer-url = 리퍼러 URL
cookie = 쿠키
proxy = 프록시
upgrade-http = HTTP를 HTTPS로 전환
tcp-connections = TCP 연결
tcp-connections-allow = 허용
tcp-connections-ask = 묻기
tcp-connections-deny = 거부
open-url-mode = 링크 열기
open-url-mode-allow = 허용
open-url-mode-confirm = 묻기
open-url-mode-deny = 거부
load-behavior = 불러오기 방식
load-behavior-streaming = 스트리밍
load-behavior-delayed = 지연
load-behavior-blocking = 차단
max-execution-duration = 최대 실행 시간
max-execution-duration-suffix = {" "} 초
quality = 품질
quality-low = 낮음
quality-medium = 중간
quality-high = 높음
quality-best = 최고
quality-high8x8 = 높음 (8x8)
quality-high8x8linear = 높음 (8x8) 선형
quality-high16x16 = 높음 (16x16)
quality-high16x16linear = 높음 (16x16) 선형
letterbox = 레터박스
letterbox-fullscreen = 전체 화면에서만
letterbox-on = 켜기
letterbox-off = 끄기
align = 스테이지 정렬
align-center = 가운데
align-top = 위
align-bottom = 아래
align-left = 왼쪽
align-right = 오른쪽
align-top-left = 왼쪽 위
align-bottom-left = 왼쪽 아래
align-top-right = 오른쪽 위
align-bottom-right = 오른쪽 아래
align-force = 고정
scale-mode = 크기 조절 모드
scale-mode-noscale = 크기 조절 안 함 (100%)
scale-mode-noscale-tooltip =
    무비를 확대하지 않고 원래 크기로 표시합니다.

    StageScaleMode.NO_SCALE에 해당
scale-mode-showall = 창에 맞추기
scale-mode-showall-tooltip =
    가로세로 비율을 유지하면서 잘리지 않게 무비를 창에 최대한 맞춰 확대합니다.

    StageScaleMode.SHOW_ALL에 해당
scale-mode-exactfit = 늘여서 맞추기
scale-mode-exactfit-tooltip =
    가로세로 비율과 관계없이 무비가 창 전체를 채우게 합니다.

    StageScaleMode.EXACT_FIT에 해당
scale-mode-noborder = 잘라서 맞추기
scale-mode-noborder-tooltip =
    가로세로 비율을 유지하면서 창 전체를 채우고, 필요하면 무비를 자릅니다.

    StageScaleMode.NO_BORDER에 해당
scale-mode-force = 고정
scale-mode-force-tooltip = 무비가 크기 조절 모드를 바꾸지 못하게 하고 선택한 설정으로 고정합니다.
player-version = 플레이어 버전
player-runtime = 플레이어 런타임
player-runtime-flash = Flash Player
player-runtime-air = Adobe AIR
custom-framerate = 사용자 지정 프레임 속도
custom-framerate-suffix = {" "} fps
dummy-external-interface = 더미 External Interface
