context-menu-exit-fullscreen = 전체 화면 종료
context-menu-smooth-motion = 부드러운 움직임
context-menu-auto-scale = 느릴 때 해상도 낮추기
context-menu-auto-scale-help = 게임이 따라가지 못하면 따라잡을 때까지 더 낮은 해상도로 그립니다.
context-menu-softer-edges = 부드러운 가장자리(더 빠름)
context-menu-softer-edges-help = 더 적은 샘플로 가장자리를 다듬어 게임을 더 빠르게 그립니다. 가장자리가 조금 거칠어 보일 수 있습니다.
context-menu-report = 문제 신고
