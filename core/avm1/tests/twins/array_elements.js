// Array natives over elements in every place an array keeps them: in the
// run of an array made whole or pushed in order, in a hole of that run, past
// its end, and after pops shortened it; splices that move a run's elements
// down and up.
function show(s) { trace(s); }
function list(a) {
    var s = "";
    for (var i = 0; i < a.length; i++) s = s + (typeof a[i] == "undefined" ? "_" : a[i]) + " ";
    return s + "/" + a.length;
}

var a = [0, 1, 2, 3, 4, 5, 6, 7];
delete a[3];
show(list(a.splice(2, 3)) + " | " + list(a));

var b = [];
for (var i = 0; i < 10; i++) b.push(i);
b[15] = 15;
show(list(b.splice(1, 2, "x", "y", "z")) + " | " + list(b));
show(list(b.splice(12, 1)) + " | " + list(b));

var c = [1, 2, 3, 4, 5, 6];
c.pop();
c.pop();
c.push(9);
show(list(c.slice(1, 3)) + " | " + list(c.concat(c)) + " | " + c.join("-"));
show(list(c.splice(0, 2)) + " | " + list(c));

var d = [5, 1, 4];
d[4] = 2;
show(list(d.splice(1, 0, 7, 8)) + " | " + list(d));
var e = [];
for (var i = 0; i < 2000; i++) e.push(i);
for (var i = 0; i < 5; i++) e.splice(1000, 1);
show(e[999] + " " + e[1000] + " " + e[1994] + " " + e.length);
var f = [1, 2, 3, 4, 5, 6, 7, 8];
show(list(f.splice(2, 0, "a", "b", "c")) + " | " + list(f));
show(list(f.splice(1, 1, "p", "q")) + " | " + list(f));
show(list(f.splice(3, 4, "r")) + " | " + list(f));
var g = [];
for (var i = 0; i < 1500; i++) g.push(i);
g.splice(3, 0, "x", "y");
g.splice(1200, 3);
show(g[2] + " " + g[3] + " " + g[5] + " " + g[1199] + " " + g[1200] + " " + g[1498] + " " + g.length);
