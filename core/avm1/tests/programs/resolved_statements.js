// statements whose lookups hold together while nothing changes, run where
// something does change between runs: one with body over two objects in
// turn, a variable that turns into text and back, a variable deleted and
// made again in the middle of a loop, a loop condition whose bound turns into
// text, a loop variable that turns into text
function trace(s) { console.log(String(s)); }
var p = {s: 0, i: 0};
var q = {s: 100, i: 0};
var n, t, v;
function twice(o) {
    with (o) { s = s + (i & 7); }
}
for (n = 0; n < 6; n++) {
    p.i = n;
    q.i = n * 3;
    twice(n % 2 ? q : p);
}
trace(p.s + " " + q.s);
t = 0;
for (n = 0; n < 8; n++) {
    t = t + (n & 3);
    if (n == 3) t = "x";
    if (n == 6) t = 5;
    trace(t);
}
u = 1;
v = 0;
for (n = 0; n < 6; n++) {
    v = v + u * 2;
    if (n == 2) {
        delete u;
        u = 10;
    }
}
trace(v);
var m = 5, w = 0;
for (n = 0; n < m; n++) {
    w = w + n;
    if (n == 2) m = "4";
}
trace(w + " " + n);
for (n = 0; n < 6; n++) {
    if (n == 2) n = "3";
    trace(n);
}
