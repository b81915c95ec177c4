// parameters waiting in the call's frame, read by name call after call: a
// name given twice (the last wins), a parameter named like a timeline
// variable, fewer arguments than parameters, a call whose arguments are made
// midway, two functions with the same names in other places
function trace(s) { console.log(String(s)); }
function dup(a, a) { return a; }
var line = "";
for (var i = 0; i < 4; i++) line = line + dup(i, i * 10) + " ";
trace(line);
var n = 100;
function inc(n) { return n + 1; }
line = "";
for (i = 0; i < 4; i++) line = line + inc(i) + " ";
trace(line + n);
function pair(x, y) { return x + ":" + typeof y; }
line = "";
for (i = 0; i < 3; i++) line = line + (i == 1 ? pair(i) : pair(i, i + 1)) + " ";
trace(line);
function late(a) { if (a > 1) return a + arguments.length + a; return a + a; }
line = "";
for (i = 0; i < 4; i++) line = line + late(i, 7) + " ";
trace(line);
function xy(x, y) { return y - x; }
function yx(y, x) { return y - x; }
line = "";
for (i = 0; i < 3; i++) line = line + xy(i, 10) + "," + yx(i, 10) + " ";
trace(line);
// a parameter's number with a pushed operand (n - 1, n & 7, n % 3), a
// number one call and a string the next at the same ops, more arguments
// than parameters; the names pooled, as the compilers write them
function ops(n, m) { return (n - 1) + "," + (n & 7) + "," + (n % 3) + "," + typeof m; }
line = "";
for (i = 0; i < 3; i++) line = line + ops(i * 4 + 1) + " " + ops("1" + i, i, 2) + " ";
trace(line);
// the same parameters waiting in a prototype method called in a loop, with
// this, fewer and more arguments than parameters
function P() {}
P.prototype.k = 5;
P.prototype.sum = function (a, b) { return this.k + a + ":" + typeof b; };
var p = new P();
line = "";
for (i = 0; i < 3; i++) line = line + p.sum(i) + " " + p.sum(i, i, i) + " ";
trace(line);
