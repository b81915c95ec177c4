// the arguments object: its length, its elements, missing parameters, callee,
// in a method that preloads this
function trace(s) { console.log(String(s)); }
function sum() {
    var t = 0;
    for (var i = 0; i < arguments.length; i++) t = t + arguments[i];
    return t;
}
trace(sum(1, 2, 3, 4));
trace(sum());
function two(a, b) { return arguments.length + " " + typeof b + " " + a; }
trace(two(7));
trace(two(7, 8, 9));
var fact = function (n) { if (n <= 1) return 1; return n * arguments.callee(n - 1); };
trace(fact(6));
function last() { return arguments[arguments.length - 1]; }
trace(last("a", "b", "c"));
var o = {k: 10};
o.m = function (x) { return this.k + arguments.length + x; };
function callm() {
    for (var i = 0; i < 3; i++) trace(o.m(i, 6));
}
callm();
function C() {}
C.prototype.add = function (x) { return x + arguments.length + arguments[1] + (arguments.callee == this.add); };
function callc() {
    var c = new C();
    for (var i = 0; i < 4; i++) trace(c.add(i, 100));
}
callc();
