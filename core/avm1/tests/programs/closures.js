function makeCounter(start, step) { var n = start; return function () { n = n + step; return n; }; }
var a = makeCounter(0, 1);
var b = makeCounter(100, 10);
console.log(a()); console.log(a()); console.log(b()); console.log(a()); console.log(b());
function adder(x) { return function (y) { return x + y; }; }
var add5 = adder(5);
console.log(add5(3));
console.log(adder(-2)(2));
