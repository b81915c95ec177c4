// Native methods called from one call site each in a loop, so that later
// passes take the cached call, with what that call must notice changed
// between passes: the method replaced in its slot, shadowed by an own
// entry, deleted and put back, the receiver's prototype replaced, and
// receivers of several kinds (arrays, strings, objects) at one site.
function show(s) { trace(s); }

// A native held by a plain object, replaced by others and by a function.
var m = {};
m.pick = Math.max;
var line = "";
for (var i = 0; i < 8; i++) {
    if (i == 2) m.pick = Math.min;
    if (i == 3) m.pick = function (a, b) { return "own " + a; };
    if (i == 4) m.pick = Math.max;
    if (i == 6) m.other = 1;
    line = line + m.pick(i, 5) + ",";
}
show(line);

// Math's own members, and an object whose prototype is Math.
var sub = {};
sub.__proto__ = Math;
line = "";
for (var i = 0; i < 6; i++) {
    if (i == 3) sub.floor = Math.ceil;
    line = line + Math.floor(i + 0.5) + "/" + sub.floor(i + 0.5) + ",";
}
show(line);

// An array's method on its prototype, shadowed, deleted, replaced there.
var push = Array.prototype.push;
var a = [];
line = "";
for (var i = 0; i < 8; i++) {
    if (i == 2) a.push = function (x) { return "own"; };
    if (i == 3) delete a.push;
    if (i == 4) Array.prototype.push = function (x) { return "proto"; };
    if (i == 5) Array.prototype.push = push;
    line = line + a.push(i) + ",";
}
show(line + a.length);

// The receiver's prototype replaced between calls.
var p1 = {};
p1.f = Math.abs;
var p2 = {};
p2.f = Math.round;
var o = {};
o.__proto__ = p1;
line = "";
for (var i = 0; i < 6; i++) {
    if (i == 3) o.__proto__ = p2;
    line = line + o.f(-2.6) + ",";
}
show(line);

// Receivers of several kinds at one site, and functions' call and apply.
var objs = [[1, 2, 3], "ab", {concat: Math.abs}, [4]];
line = "";
for (var i = 0; i < 8; i++) line = line + objs[i % 4].concat(9) + ";";
show(line);
function add(x, y) { return x + y; }
line = "";
for (var i = 0; i < 4; i++) line = line + add.call(null, i, 1) + "/" + add.apply(null, [i, 2]) + ",";
show(line);
