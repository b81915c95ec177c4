var n = 0;
for (var i = 0; i < 40; i++) {
  var m = _root.attachMovie("sq", "a" + i, i + 10);
  m._x = i * 3; m._rotation = i * 20; m._alpha = 100 - i;
  if (i % 3 == 0) { var d = m.duplicateMovieClip("d" + i, i + 200); d._y = i; }
  if (i % 4 == 1) { m.swapDepths(_root.getNextHighestDepth()); }
  if (i % 5 == 2) { _root["a" + (i - 2)].removeMovieClip(); }
  n = n + 1;
}
var e = _root.createEmptyMovieClip("e", 500);
for (var j = 0; j < 20; j++) {
  var k = e.attachMovie("sq", "k" + j, j);
  k.swapDepths(19 - j);
  var g = e.getInstanceAtDepth(j);
  if (g) { g.removeMovieClip(); }
  e.createEmptyMovieClip("z" + j, 100 + j).swapDepths(e["k" + j]);
}
c.onEnterFrame = function () {
  var q = this.duplicateMovieClip("q" + n, 1000 + n);
  n = n + 1;
  if (q) { q._x = n % 30; q.onEnterFrame = this.onEnterFrame; }
  if (n > 60) { delete this.onEnterFrame; }
};
trace(n);
