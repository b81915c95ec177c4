// super calls and super constructors through three levels of classes
function trace(s) { console.log(String(s)); }
function A(n) { this.n = n; trace("A " + n); }
A.prototype.hello = function (x) { return "A.hello " + this.n + " " + x; };
function B(n) { A.call(this, n * 2); trace("B " + n); }
B.prototype = Object.create(A.prototype);
B.prototype.hello = function (x) { return "B(" + A.prototype.hello.call(this, x) + ")"; };
function C(n) { B.call(this, n * 2); trace("C " + n); }
C.prototype = Object.create(B.prototype);
C.prototype.hello = function (x) { return "C[" + B.prototype.hello.call(this, x) + "]"; };
C.prototype.skip = function () { return B.prototype.hello.call(this, "z"); };
var c = new C(5);
trace(c.hello("x"));
trace(c.skip());
trace(c.n);
trace(c instanceof A);
trace(c instanceof B);
var b = new B(1);
trace(b.hello("w"));
