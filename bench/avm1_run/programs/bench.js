// The same programs in JavaScript; prints "name result seconds".
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
function append() {
    let s = "";
    for (let i = 0; i < 200000; i++) s += "x";
    return s.length;
}
const which = process.argv[2];
const f = { fib: () => fib(25), append }[which];
const t0 = process.hrtime.bigint();
const r = f();
const t1 = process.hrtime.bigint();
console.log(which + " " + r + " " + (Number(t1 - t0) / 1e9).toFixed(4));
