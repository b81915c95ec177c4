// the arguments object: its length, its elements, missing parameters, callee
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
