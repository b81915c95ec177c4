// The same programs in JavaScript; prints "name result seconds".
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
function loop() {
    let sum = 0;
    for (let i = 0; i < 10000000; i++) sum = (sum + (i ^ (i >> 3))) | 0;
    return sum;
}
function append() {
    let s = "";
    for (let i = 0; i < 200000; i++) s += "x";
    return s.length;
}
// A ByteArray's bytes by index: 100 rounds of 65536 writes then reads.
function bytes() {
    const ba = new Uint8Array(65536);
    let sum = 0;
    for (let round = 0; round < 100; round++) {
        for (let i = 0; i < 65536; i++) ba[i] = (i + round) & 255;
        for (let i = 0; i < 65536; i++) sum = (sum + ba[i]) | 0;
    }
    return sum;
}
const which = process.argv[2];
const f = { fib: () => fib(30), loop, append, bytes }[which];
const t0 = process.hrtime.bigint();
const r = f();
const t1 = process.hrtime.bigint();
console.log(which + " " + r + " " + (Number(t1 - t0) / 1e9).toFixed(4));
