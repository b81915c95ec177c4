// arguments made only when a name may be it: shadowed by var, assigned,
// read through a dotted path, a computed name and a with body, and a call
// whose scope is made only when they are
function trace(s) { console.log(String(s)); }
function shadow(a) { var arguments; var r = arguments.length + " "; var arguments = 5; return r + arguments; }
trace(shadow(2, 3));
function assign(a) { arguments = "x"; return arguments + a; }
trace(assign(7));
function dotted() { return arguments.length; }
trace(dotted(3, 2, 1));
function computed() { return eval("argu" + "ments")[1]; }
trace(computed("p", "q"));
function within(o) { with (o) { trace(arguments.length + k); } return arguments.length; }
trace(within({ k: 10 }));
function none(n) { return n + 1; }
trace(none(41));
function late() { y = 4; const r = arguments.length + y; y = 5; return r + " " + y; }
trace(late(8, 9));
trace(y);
