// Boolean and Number conversions, radix text of integers, and Math printed
// as integers.
trace(Boolean(0) + " " + Boolean(1) + " " + Boolean(NaN) + " " + Boolean(null) + " " + Boolean(undefined));
trace(Boolean("") + " " + Boolean({}) + " " + Boolean(-2.5));
var b = new Boolean(true);
trace(b.valueOf() + " " + b.toString() + " " + typeof b);
trace(new Boolean().valueOf());
trace(Number(12.5) + Number(true) + Number(false));
trace(Number() + " " + Number("42") + " " + Number("-1.5e3") + " " + Number("0.25"));
trace(Number("abc"));
var n = new Number(7);
trace(n.valueOf() + 1);
trace(typeof n);
trace(new Number().valueOf());
trace((255).toString(16) + " " + (255).toString(2) + " " + (255).toString(36) + " " + (255).toString(8));
trace((255).toString(10) + " " + (255).toString());
trace((2147483647).toString(16) + " " + (123456789).toString(7) + " " + (35).toString(36));
trace((0).toString(2) + " " + (1).toString(3));
trace(Number.MAX_VALUE > 1e308);
trace(Number.MIN_VALUE > 0);
trace(Number.POSITIVE_INFINITY + " " + Number.NEGATIVE_INFINITY);
trace(Math.PI > 3.14 && Math.PI < 3.15);
trace(Math.round(Math.E * 1e9) + " " + Math.round(Math.SQRT2 * 1e9) + " " + Math.round(Math.LN10 * 1e9));
trace(Math.round(Math.LOG2E * 1e9) + " " + Math.round(Math.LOG10E * 1e9) + " " + Math.round(Math.SQRT1_2 * 1e9));
for (var x = -3; x <= 3; x = x + 0.75) {
  trace(Math.round(Math.sin(x) * 1e9) + " " + Math.round(Math.cos(x) * 1e9) + " " + Math.round(Math.tan(x) * 1e9) + " " + Math.round(Math.atan(x) * 1e9));
  trace(Math.round(Math.exp(x) * 1e9) + " " + Math.round(Math.abs(x) * 1e9) + " " + Math.floor(x) + " " + Math.ceil(x));
  trace(Math.round(Math.atan2(x, 2) * 1e9) + " " + Math.round(Math.pow(2, x) * 1e9));
}
for (var y = 0.25; y < 9; y = y * 2) {
  trace(Math.round(Math.log(y) * 1e9) + " " + Math.round(Math.sqrt(y) * 1e9));
}
trace(Math.round(Math.asin(0.5) * 1e9) + " " + Math.round(Math.acos(0.5) * 1e9) + " " + Math.round(Math.asin(-1) * 1e9));
trace(Math.round(2.5) + " " + Math.round(3.5) + " " + Math.round(-3.5) + " " + Math.round(0.49999) + " " + Math.round(-7.5));
trace(Math.min(3, 7) + " " + Math.max(3, 7) + " " + Math.min(-1, -2) + " " + Math.max(-1, -2));
trace(Math.min(1, NaN) + " " + Math.max(NaN, 1));
trace(Math.min() + " " + Math.max());
trace(Math.pow(3, 4) + " " + Math.pow(2, -1) + " " + Math.pow(-8, 2) + " " + Math.sqrt(-1));
trace(Math.atan2(1, 0) == Math.PI / 2);
var r = Math.random();
trace(r >= 0 && r < 1);
