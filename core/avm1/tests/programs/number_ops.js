// two-number arithmetic and bitwise operations on numbers at their edges
// (beyond 32 bits, fractions, NaN, infinities), with and without their
// operands pushed by the same Push; the 32-bit edges (the least integer
// by -1, the greatest and one past it, a fraction just below the least)
function trace(s) { console.log(String(s)); }
function run(xs, ys, ops) {
    for (const x of xs) for (const y of ys) for (const f of ops) trace(f(x, y));
}
const xs = [7, -7, 2.5, -0.5, 4294967301, -2147483649, NaN, Infinity, 0, 33, -4,
            -2147483648, -1, 2147483647, 2147483648, -2147483648.5];
const all = [(x, y) => x % y, (x, y) => x & y, (x, y) => x | y, (x, y) => x ^ y, (x, y) => x << y, (x, y) => x >> y];
run(xs, xs, all.concat(all));
run(xs, [2, -4, 0, 0.5, Infinity, NaN], [(x, y) => x / y, (x, y) => x / y]);
