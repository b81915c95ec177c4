var B = flash.display.BitmapData;
var R = flash.geom.Rectangle;
var P = flash.geom.Point;
var big = new B(2880, 2880, true, 0x80FF0000);
var huge = new B(4294967295, 4294967295);
var nan = new B(0 / 0, -1);
var b = new B(64, 48, true, 0x7F00FF00);
var o = new B(64, 48, false, -1);
var d = new B(8, 8);
d.dispose();
var weird = {x: -2147483648, y: 2147483647, width: 4294967295, height: -5};
var evil = {valueOf: function () { b.dispose(); return 3; }};
var rects = [new R(0, 0, 64, 48), new R(-10, -10, 100, 100), weird, {x: 0 / 0, y: 1 / 0, width: -1 / 0, height: 1e300}, d, 5];
for (var i = 0; i < rects.length; i++) {
  var r = rects[i];
  var p = new P(i * 7 - 20, -i * 3);
  b.fillRect(r, 0x12345678 * i);
  b.copyPixels(b, r, p, o, p, true);
  b.copyPixels(o, r, {x: 1e20, y: -1e20}, d, p);
  b.threshold(b, r, p, i % 2 ? "=<" : ">=", 0x80000000, 0xFF00FF00, 0, true);
  b.pixelDissolve(b, r, p, -i, 2147483647, 0xFFFFFFFF);
  b.paletteMap(o, r, p, {length: 2000000000}, [1, 2, 3], null, evil);
  b.merge(o, r, p, 1e10, -1e10, 0 / 0, 256);
  b.copyChannel(b, r, p, 8, 1 + i);
  b.colorTransform(r, new flash.geom.ColorTransform(1e9, -1e9, 0 / 0, 2, 1e9, -1e9, 0, 300));
  b.scroll(2147483647, -2147483648);
  b.floodFill(-1, 1e10, 0);
  b.hitTest(p, 300, o, {x: 1e15, y: -1e15}, -5);
  b.hitTest({x: -2147483648, y: 2147483647}, 1, weird);
  b.applyFilter(o, r, p, new flash.filters.BlurFilter(255, 255, 15));
  b.applyFilter(b, weird, p, new flash.filters.ConvolutionFilter(15, 15, [1, 2, 3], 0, 0));
  b.applyFilter(o, r, p, new flash.filters.DisplacementMapFilter(b, p, 8, 1, 65535, -65535, "wrap"));
  b.getColorBoundsRect(0, 0, i % 2 == 0);
  b.compare(o);
  o.compare(o.clone());
}
b.noise(-2147483648, 300, -5, 255, true);
b.perlinNoise(1e-300, 1e300, 2147483647, -1, true, true, 255, false, {length: 2000000000});
b.perlinNoise(0, 0, 4294967295, 0 / 0, 1, 1, 0, 1, [null, 5, {x: 1 / 0, y: 0 / 0}]);
b.draw(b, new flash.geom.Matrix(1e10, 0, 0, -1e10, 1e20, 0), null, "erase", weird, true);
b.draw(_root, {a: 0 / 0, b: 1, c: 1, d: 0, tx: 1e30, ty: -1e30}, new flash.geom.ColorTransform(), "nonsense", new R(0, 0, 1, 1));
b.draw("_root.nothing.here");
b.draw(d);
var c = _root.createEmptyMovieClip("c", 1);
for (var j = 0; j < 50; j++) {
  c.beginBitmapFill(j % 3 ? b : d, {a: j, b: 0, c: 0, d: -j, tx: 1e12, ty: 5}, j % 2, true);
  c.moveTo(0, 0); c.lineTo(100, j); c.lineTo(j, 100); c.endFill();
  c.attachBitmap(j % 4 ? o : b, j - 16384, "never", j % 2);
}
c.filters = [new flash.filters.DisplacementMapFilter(o, new P(-5, 5), 1, 2, 100, 100, "color", 0xFF0000, 0.5)];
c.onEnterFrame = function () {
  b.setPixel32(this._x % 64, 3, 0xFFFFFFFF);
  b.getPixel32(-1, 2147483647);
  b.draw(this);
  this._x += 3;
};
trace(b.width + " " + big.width + " " + huge.width + " " + nan.width);
