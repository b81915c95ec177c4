// Comparator functions of every shape a compiler gives them, on distinct
// keys (where any correct sort gives one order), against node's sort.
function show(a) { trace(a.join(",")); }
var nums = [31, 4, 159, 26, 5, 35, 8, 97, 93, 2, 384, 62, 643, 383, 27, 950, 288, 41, 971, 69];
// Parameters only read.
show(nums.slice(0).sort(function (a, b) { return a - b; }));
// A local variable, and a helper called by name.
function key(v) { return v % 100 * 1000 + v; }
show(nums.slice(0).sort(function (a, b) { var d = key(a) - key(b); return d; }));
// arguments in place of the parameters, and beside them.
show(nums.slice(0).sort(function () { return arguments[1] - arguments[0]; }));
show(nums.slice(0).sort(function (a, b) { return arguments.length == 2 ? a - b : 0; }));
// More parameters than arguments: the third is undefined.
show(nums.slice(0).sort(function (a, b, c) { return c === undefined ? b - a : 0; }));
// A closure over the caller's variable.
function byDirection(dir) { return function (a, b) { return (a - b) * dir; }; }
show(nums.slice(0).sort(byDirection(-1)));
// Results that are not numbers: texts of numbers.
show(nums.slice(0).sort(function (a, b) { return "" + (a - b); }));
// A sort inside the comparator.
function inner(a, b) {
    var pair = [b, a];
    pair.sort(function (x, y) { return x - y; });
    return pair[0] == a ? -1 : 1;
}
show(nums.slice(0).sort(inner));
// Objects compared by a field; a method of an object as the comparator.
var recs = [];
for (var i = 0; i < 12; i++) recs.push({ k: (i * 7) % 12, id: i });
var by = { field: "k", cmp: function (a, b) { return a.k - b.k; } };
var ids = [];
var sorted = recs.slice(0).sort(by.cmp);
for (var i = 0; i < sorted.length; i++) ids.push(sorted[i].id);
show(ids);
// A comparator recursing through itself, and one called from a second sort
// of the same array.
function deep(a, b) { return a == b ? 0 : deepen(a, b, 3); }
function deepen(a, b, n) { return n == 0 ? a - b : deepen(a, b, n - 1); }
show(nums.slice(0).sort(deep));
var twice = nums.slice(0);
twice.sort(function (a, b) { return b - a; });
twice.sort(function (a, b) { return a - b; });
show(twice);
// Many elements: every call through the same comparator.
var seed = 11;
var many = [];
for (var i = 0; i < 3000; i++) { seed = (seed * 16807) % 2147483647; many.push(seed % 100000 * 10 + i % 10); }
var seen = [];
for (var i = 0; i < many.length; i++) seen[i] = many[i];
many.sort(function (a, b) { return a - b; });
var ordered = true;
for (var i = 1; i < many.length; i++) if (many[i - 1] > many[i]) ordered = false;
trace(ordered + " " + many.length + " " + many[0] + " " + many[1500] + " " + many[2999]);
