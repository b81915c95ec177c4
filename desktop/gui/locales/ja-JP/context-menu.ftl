context-menu-exit-fullscreen = 全画面表示を終了
context-menu-smooth-motion = なめらかな動き
context-menu-auto-scale = 重いときは解像度を下げる
context-menu-auto-scale-help = ゲームの処理が追いつかないときは、追いつくまで低い解像度で描画します。
context-menu-softer-edges = 柔らかい輪郭（高速）
context-menu-softer-edges-help = 少ないサンプル数で輪郭をなめらかにし、ゲームの描画を速くします。輪郭は少し粗くなります。
context-menu-report = 問題を報告
