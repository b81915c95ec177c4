// calls of every shape, each from one call site run four times (its first
// call, then the cached calls): recursion by name and through
// arguments.callee, a super method, one function under two receivers and
// through call, registers preloaded by each flag, a call that throws, a call
// inside a with body, a call whose function is replaced midway
function trace(s) { console.log(String(s)); }
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
var fact = function (n) { if (n > 1) return n * arguments.callee(n - 1); return 1; };
function A(n) { this.n = n; }
A.prototype.m = function (x) { return "A" + this.n + x; };
function B(n) { this.n = n; }
B.prototype = Object.create(A.prototype);
B.prototype.m = function (x) { return "B" + A.prototype.m.call(this, x); };
var b = new B(5);
function who(x) { return this.k + x; }
var p = {k: "p", who: who};
var q = {k: "q", who: who};
function count(a, b) { return arguments.length + ":" + arguments[0] + ":" + b; }
function floor(x) { return Math.floor(x); }
function add(a, b) { return a + b; }
function check(v) { if (v == 2) throw "bad " + v; return v; }
function safe(v) { try { return check(v); } catch (e) { return "caught " + e; } }
function twice(x) { return x * 2; }
var o = {k: 10};
function inwith(v) { with (o) { return twice(k + v); } }
function g1(x) { return "g1-" + x; }
function g2(x) { return "g2-" + x; }
var g = g1;
function line(i) {
    if (i == 2) g = g2;
    return fib(i + 3) + " " + fact(i + 1) + " " + b.m(i) + " " + (i & 1 ? p : q).who(i) + " " + who.call(p, i) + " " +
        count(i, 7) + " " + floor(i + 0.5) + " " + add(i, 2) + " " + safe(i) + " " + inwith(i) + " " + g(i);
}
for (var i = 0; i < 4; i++) trace(line(i));
