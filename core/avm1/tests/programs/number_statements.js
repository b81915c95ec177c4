// statements that assign numbers made of variables, operands and arithmetic
// (as compilers emit them on the timeline, in a function's locals and in its
// registers), run twice over values at their edges and of other kinds, so
// that the later runs take them whole where every value is a number (one
// of them as deep as a statement's stack of numbers goes)
function trace(s) { console.log(String(s)); }
var xs = [7, -7, 2.5, -0.5, 4294967301, -2147483649, NaN, Infinity, 0, 33, "5", true, "a", 15];
function regs(x) {
    var s = 0, t = 3;
    s = s + (x & 3);
    t = t * x - s;
    t++;
    return s + " " + t;
}
function locals(x) {
    var s = 1;
    var t = 0;
    s = s + (x & 7);
    t = (x % 3) | (s << 1);
    return s + " " + t;
}
var k, x, a, b, c, d, e, f, g, pass;
for (pass = 0; pass < 2; pass++) {
    for (k = 0; k < xs.length; k++) {
        x = xs[k];
        a = x + 1;
        b = (x & 7) + x % 3;
        c = ((x | 1) ^ (k << 2)) - (x >> 1);
        d = x * -1 + 0;
        e = x + k;
        e++;
        f = a - b * c;
        g = x - (k - (x * (k + (x % (k | 1)))));
        trace(a + " " + b + " " + c + " " + d + " " + e + " " + f + " " + regs(x) + " " + locals(x) + " " + g);
    }
}
