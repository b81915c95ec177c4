var e = _root.createEmptyMovieClip("e", 50);
for (var i = 0; i < 30; i++) {
  var m = e.createEmptyMovieClip("m" + i, i);
  m.lineStyle(i % 5, 0xFF00FF, 50, true, "normal", "square", "miter", 2);
  m.beginFill(0x00FF00 + i, 80);
  m.moveTo(0, 0); m.lineTo(10 + i, 0); m.curveTo(20, 20, 0, 10 + i); m.lineTo(0, 0);
  m.endFill();
  m.beginGradientFill("radial", [0xFF0000, 0x0000FF], [100, 50], [0, 255],
    {matrixType: "box", x: 0, y: 0, w: 20, h: 20, r: i / 10}, "reflect", "linearRGB", 0.5);
  m.lineTo(5, 5); m.lineTo(15, 3); m.endFill();
  m._x = i; m._y = i % 7;
  m.filters = [new flash.filters.BlurFilter(i, 4, 2), new flash.filters.GlowFilter(0xFF0000, 1, 6, 6, 2, 1),
    new flash.filters.DropShadowFilter(4, 45, 0, 1, 4, 4, 1, 1)];
  if (i % 2 == 0) { m.clear(); m.duplicateMovieClip("dup" + i, 200 + i); }
  if (i % 3 == 0) { m.swapDepths(100 + i); }
  if (i % 6 == 5) { m.removeMovieClip(); }
}
c.filters = [new flash.filters.BevelFilter(5, 45, 0xFFFFFF, 1, 0, 1, 5, 5, 1, 2, "inner", false),
  new flash.filters.ColorMatrixFilter([1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0]),
  new flash.filters.ConvolutionFilter(3, 3, [0, 1, 0, 1, -4, 1, 0, 1, 0], 1, 0)];
c.onEnterFrame = function () {
  this.lineStyle(2, 0x0000FF);
  this.moveTo(0, 0); this.lineTo(this._x % 10, 10);
  this._rotation += 17;
  var f = this.filters; f.push(new flash.filters.BlurFilter(2, 2, 1)); this.filters = f;
};
trace(e.getNextHighestDepth());
