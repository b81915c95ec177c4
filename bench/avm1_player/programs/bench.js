// The movies' programs in JavaScript; prints "name result seconds".
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
function loop() {
    let i = 0, s = 0;
    while (i < 1000000) { s = s + i; i++; }
    return s;
}
function sort() {
    const a = [];
    let x = 1;
    for (let j = 0; j < 100000; j++) { x = (x * 16807) % 2147483647; a.push(x); }
    const t0 = process.hrtime.bigint();
    a.sort((p, q) => p - q);
    const t1 = process.hrtime.bigint();
    return [a[0] + a[99999], Number(t1 - t0) / 1e9];
}
function append() {
    let s = "";
    for (let i = 0; i < 200000; i++) s += "x";
    return s.length;
}
function append_long() {
    let s = "";
    const c = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
    for (let i = 0; i < 524288; i++) s += c;
    return s.length;
}
const which = process.argv[2];
const f = { fib: () => fib(25), loop_timeline: loop, loop_registers: loop, append, append_long }[which];
if (which === "sort") {
    const [r, seconds] = sort();
    console.log(which + " " + r + " " + seconds.toFixed(4));
} else {
    const t0 = process.hrtime.bigint();
    const r = f();
    const t1 = process.hrtime.bigint();
    console.log(which + " " + r + " " + (Number(t1 - t0) / 1e9).toFixed(4));
}
