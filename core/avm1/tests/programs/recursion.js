function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
function fact(n) { if (n > 1) return n * fact(n - 1); return 1; }
for (var i = 0; i < 16; i++) { console.log(fib(i)); console.log(fact(i)); }
