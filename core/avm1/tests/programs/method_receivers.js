// method calls and getter reads from one call site each, in a loop, while
// the receiver gains entries (unrelated ones, the name itself, 65,536 of
// them so that a 16-bit count comes round), loses them, has its prototype
// replaced, and the prototype's member is replaced; one site alternates
// between two receivers
function trace(s) { console.log(String(s)); }
function addProperty(o, name, get) {
    Object.defineProperty(o, name, { get: get, enumerable: true, configurable: true });
}
function C() { this.n = 0; }
C.prototype.add = function (x) { this.n = this.n + x; return "proto"; };
function D() {}
D.prototype.add = function (x) { return "other"; };
var o = new C();
var p = new C();
function step(i) {
    if (i == 2) o.f2 = 1;
    if (i == 3) o.add = function (x) { return "own"; };
    if (i == 4) delete o.add;
    if (i == 6) o.__proto__ = D.prototype;
    if (i == 7) o.__proto__ = C.prototype;
    if (i == 8) C.prototype.add = function (x) { return "replaced"; };
    if (i == 10) {
        for (var k = 0; k < 65535; k++) o["k" + k] = k;
        o.add = function (x) { return "wrapped"; };
    }
    if (i == 11) delete o.add;
}
function calls() {
    var log = "";
    for (var i = 0; i < 13; i++) {
        step(i);
        var r = (i & 1) ? o : p;
        log = log + (o.add(i) + " " + p.add(i) + " " + r.add(i) + ";");
    }
    return log;
}
trace(calls());
trace(o.n + " " + p.n);

function G() { this.k = 1; }
addProperty(G.prototype, "v", function () { return "proto " + this.k; });
function H() {}
H.prototype.v = "h";
G.prototype.w = "proto w";
H.prototype.w = "h w";
var obj = new G();
function change(i) {
    if (i == 2) obj.extra = 1;
    if (i == 3) addProperty(obj, "v", function () { return "own " + this.k; });
    if (i == 4) delete obj.v;
    if (i == 5) {
        addProperty(G.prototype, "v", function () { return "replaced " + this.k; });
        obj.w = "own w";
    }
    if (i == 6) {
        obj.__proto__ = H.prototype;
        delete obj.w;
    }
    if (i == 7) obj.__proto__ = G.prototype;
    if (i == 8) obj.k = 2;
}
function reads() {
    var log = "";
    for (var i = 0; i < 10; i++) {
        change(i);
        log = log + obj.v + "/" + obj.w + ";";
    }
    return log;
}
trace(reads());
