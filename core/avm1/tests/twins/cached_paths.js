// The same calls, member reads and arithmetic many times over, so that the
// second and later passes take the cached and fused paths, with the things
// those paths must notice changed between passes.
function show(s) { trace(s); }
// Undefined as one text in every version.
function shown(v) { return v === undefined ? "u" : v; }

// Named parameters read, shadowing globals, written, holding functions,
// with `arguments`, twice the same name.
x = "global x";
function add(a, b) { return a + b; }
function shadow(x) { return x; }
function bump(n) { n = n + 1; return n; }
function callIt(g) { return g(); }
function count(p, q) { return arguments.length + ":" + p; }
function twice(k, k) { return k; }
var line = "";
for (i = 0; i < 4; i++) {
    line = line + add(i, 10) + "," + shadow(i * 2) + "," + bump(i) + "," + callIt(function () { return typeof this; });
    line = line + "," + count(i) + "," + count(i, 1, 2) + "," + twice(1, i) + ";";
}
show(line);
show(x);

// fib by name, recursion through a name the body reads.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
show(fib(15));

// An inner function made in each call of an outer one: its parameter has
// the name of the outer call's local variable.
function outer(v) {
    var w = v * 3;
    var inner = function (w) { return w + 1; };
    return inner(v) + "/" + w;
}
line = "";
for (i = 0; i < 3; i++) line = line + outer(i) + " ";
show(line);

// Methods found on prototypes: replaced, shadowed by an own property, an
// object moved to another prototype, inherited two levels up.
function Counter() { this.n = 0; }
Counter.prototype.add = function (d) { this.n = this.n + d; return this.n; };
function Other() { this.n = 100; }
Other.prototype.add = function (d) { this.n = this.n - d; return this.n; };
function Sub() { this.n = 50; }
Sub.prototype = new Counter();
var c = new Counter();
var s = new Sub();
line = "";
for (i = 0; i < 8; i++) {
    if (i == 2) Counter.prototype.add = function (d) { this.n = this.n + 10 * d; return this.n; };
    if (i == 4) c.add = function (d) { return "own " + d; };
    if (i == 5) delete c.add;
    if (i == 6) c.__proto__ = Other.prototype;
    line = line + c.add(i) + "," + s.add(1) + ";";
}
show(line);

// Array elements by number: holes, strings, past the end, fractions,
// elements deleted and added between passes.
var a = [1, "two", 3];
a[5] = 6;
line = "";
for (i = 0; i < 3; i++) {
    for (j = 0; j < 7; j++) line = line + shown(a[j]) + ",";
    line = line + shown(a[1.5]) + "," + shown(a[-0]) + "|";
    if (i == 0) delete a[0];
    if (i == 1) a[3] = "four";
}
show(line);

// Remainders of integers and of the rest.
line = "";
var ns = [7, -7, 0, -1, 2147483647, -2147483648, 5.5, -0.5, 1e10];
for (i = 0; i < ns.length; i++) {
    for (j = 0; j < ns.length; j++) line = line + (ns[i] % ns[j]) + " ";
    line = line + (ns[i] % 7) + " " + (ns[i] & 7) + ";";
}
show(line);

// `arguments` read while the call's parameters wait: one object per call
// (the same at each read, and the one the call's local scope holds once a
// lookup of another name makes it), not shared between calls, its callee.
function same(a) { return (arguments === arguments) + ":" + arguments.length + ":" + (arguments.callee === same); }
var made = [];
function mark(a) {
    arguments.k = "k" + a;
    made.push(arguments);
    return arguments.k + "," + typeof notDefinedAnywhere + "," + (arguments === made[made.length - 1]) + "," + arguments[0] + "," + a;
}
function outerCall(b) { return mark(b, b + 1) + "|" + arguments.length; }
line = "";
for (i = 0; i < 4; i++) line = line + same(i) + " " + same() + " " + mark(i) + " " + outerCall(i) + ";";
show(line);
show((made[0] !== made[1]) + ":" + made[2].length + ":" + made[3][1]);

// The arguments object's own entries, each call's own (its length and
// elements as passed, past them nothing; read before anything makes the
// object, after a store made it, and kept after the call returns).
function spread(a, b) {
    var out = arguments.length + "=" + shown(arguments[0]) + "," + shown(arguments[1]) + "," + shown(arguments[2]);
    return out + "," + (arguments.callee === spread) + "," + shown(arguments[arguments.length]);
}
function keep() { return arguments; }
// Written, then read: the object made by the store is what the reads see.
function rewrite(a) {
    arguments[1] = "w" + arguments.length;
    return arguments[1] + "," + arguments.length + "," + shown(arguments[2]) + "," + a;
}
line = "";
var kept = [];
for (i = 0; i < 4; i++) {
    line = line + spread() + " " + spread(i) + " " + spread(i, "b" + i) + " " + spread(i, i + 1, i + 2, i + 3) + ";";
    line = line + rewrite(i, i + 1) + " " + rewrite(i, i, "c") + ";";
    kept.push(keep(i, i * 2));
}
for (i = 0; i < 4; i++) line = line + kept[i].length + ":" + kept[i][0] + ":" + kept[i][1] + " ";
show(line);

// One member read meeting arrays of other layouts and lengths, a plain
// object with a `length`, arrays that grow, shrink and gain, lose and gain
// again a named entry, and a string.
var grows = [];
var tagged = [1, 2];
var named = [];
named.extra = "x";
named.push(9);
var receivers = [grows, tagged, named, {length: "seven"}, tagged, "text", grows];
line = "";
for (i = 0; i < 5; i++) {
    for (j = 0; j < receivers.length; j++) line = line + receivers[j].length + "/" + shown(receivers[j].tag) + " ";
    line = line + ";";
    grows.push(i);
    if (i == 1) tagged.tag = "t";
    if (i == 2) delete tagged.tag;
    if (i == 3) { tagged.tag = "again"; tagged.length = 1; }
    if (i == 2) grows.pop();
}
show(line);
