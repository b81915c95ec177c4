// Math's methods and constants, each from one site in a loop, so that later
// passes take the cached call and read: arguments that are no numbers
// (texts, an object with valueOf, booleans), NaN, the method held by
// another object and replaced there by another Math method or a function,
// constants read by changing names at one site, and the same calls inside
// a function (its locals in registers).
function show(s) { trace(s); }

var calls = 0;
var boxed = {valueOf: function () { calls = calls + 1; return 4.5; }};
var args = [2.5, -3.75, "2.7", true, boxed, NaN, 0, 16, "x", -0.5, 1e21, false];
var line = "";
for (var i = 0; i < args.length * 2; i++) {
    var v = args[i % args.length];
    line = line + Math.floor(v) + " " + Math.ceil(v) + " " + Math.abs(v) + " " + Math.round(v) + " " +
        Math.round(Math.sqrt(v) * 1000) + " " + Math.min(v, 1) + " " + Math.max(2, v) + ",";
}
show(line + calls);

// The method held by a plain object: each slot change is another work.
var m = {};
m.f = Math.floor;
line = "";
for (var i = 0; i < 10; i++) {
    if (i == 2) m.f = Math.sqrt;
    if (i == 4) m.f = Math.abs;
    if (i == 5) m.f = function (x) { return "own " + x; };
    if (i == 6) m.f = Math.max;
    if (i == 8) m.f = Math.floor;
    line = line + m.f(i - 4.5, 1) + ",";
}
show(line);

// Constants by name, the name changing at one site.
var names = ["PI", "E", "LN2", "nothing", "SQRT2", "PI", "LOG10E", "floor"];
line = "";
for (var i = 0; i < names.length * 2; i++) {
    var c = Math[names[i % names.length]];
    line = line + (typeof c == "number" ? Math.round(c * 1000) : typeof c) + ",";
}
show(line);
var sum = 0;
for (var i = 0; i < 20; i++) sum = sum + Math.PI * 2 + Math.E;
show(Math.round(sum * 1000));

function work(n) {
    var s = 0;
    var hits = 0;
    for (var i = 0; i < n; i++) {
        s = s + Math.floor(i / 3) + Math.abs(500 - i) + Math.floor(Math.sqrt(i));
        s = s + Math.min(i, 50) + Math.max(i, 200) + Math.round(Math.PI * 2);
        if (Math.random() < 1) hits = hits + 1;
    }
    return s + hits;
}
show(work(300));
