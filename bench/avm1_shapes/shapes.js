// The programs of shapes.py in JavaScript: `node --jitless shapes.js NAME [wall]`
// prints "NAME result seconds", the best of three runs in processor time
// (user and system, as the harness's figure), or with "wall" in elapsed time
// (as the desktop movie's GetTime figure).
const wall = process.argv[3] === "wall";
function seconds() {
    if (wall) return performance.now() / 1000;
    const u = process.cpuUsage();
    return (u.user + u.system) / 1e6;
}
function loop(term) {
    let i = 0, s = 0;
    if (term === "plus") while (i < 1000000) { s = s + i; i++; }
    if (term === "and") while (i < 1000000) { s = s + (i & 7); i++; }
    if (term === "mod") while (i < 1000000) { s = s + i % 7; i++; }
    return s;
}
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
function fibArguments(n) {
    if (arguments.length < 1) return 0;
    return n < 2 ? n : fibArguments(n - 1) + fibArguments(n - 2);
}
function Counter() { this.n = 0; }
Counter.prototype.add = function (x) { this.n = this.n + x; };
function classMethod() {
    const o = new Counter();
    for (let i = 0; i < 200000; i++) o.add(i & 3);
    return o.n;
}
function clips() {
    const clips = [];
    for (let i = 0; i < 1000; i++) clips.push({ _x: 0, _y: 0 });
    let c;
    const t0 = seconds();
    for (let k = 0; k < 100; k++)
        for (let i = 0; i < 1000; i++) {
            c = clips[i];
            c._x = c._x + 1;
            c._y = c._y + 2;
        }
    return [c._x + c._y, seconds() - t0];
}
function clipGetters() {
    const clips = [];
    for (let i = 0; i < 1000; i++) clips.push({ _x: i, _y: 0, _xscale: 100, _alpha: 100, _rotation: 0 });
    let s = 0;
    const t0 = seconds();
    for (let k = 0; k < 100; k++)
        for (let i = 0; i < 1000; i++) {
            const c = clips[i];
            s = s + (c._x + c._y + c._xscale + c._alpha + c._rotation);
        }
    return [s, seconds() - t0];
}
// A getter on the object itself, or on its class's prototype.
function accessor(onProto) {
    let o;
    if (onProto) {
        function C() { this.k = 3; }
        Object.defineProperty(C.prototype, "v", { get: function () { return this.k; } });
        o = new C();
    } else {
        o = { k: 3 };
        Object.defineProperty(o, "v", { get: function () { return this.k; } });
    }
    let s = 0;
    for (let i = 0; i < 200000; i++) s = s + o.v;
    return s;
}
// A value on the class's prototype.
function protoMember() {
    function C() { this.k = 3; }
    C.prototype.v = 3;
    const o = new C();
    let s = 0;
    for (let i = 0; i < 200000; i++) s = s + o.v;
    return s;
}
const which = process.argv[2];
const run = {
    loop_plus: () => loop("plus"),
    loop_and: () => loop("and"),
    loop_mod: () => loop("mod"),
    fib: () => fib(25),
    fib_arguments: () => fibArguments(25),
    class_method: classMethod,
    accessor_own: () => accessor(false),
    accessor_proto: () => accessor(true),
    proto_member: protoMember,
}[which];
let best = 1e9, r;
for (let k = 0; k < 3; k++) {
    if (which === "clips" || which === "clip_getters") {
        const [value, spent] = which === "clips" ? clips() : clipGetters();
        r = value;
        best = Math.min(best, spent);
        continue;
    }
    const t0 = seconds();
    r = run();
    best = Math.min(best, seconds() - t0);
}
console.log(which + " " + r + " " + best.toFixed(4));
