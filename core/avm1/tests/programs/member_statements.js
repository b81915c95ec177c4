// statements on members of an object held in a register, `o.a = o.a + 1`
// and `s = s + o.a + o.b`, in a loop over objects of several kinds: a
// plain object, text members, an inherited member, an accessor's getter
// and setter, an array's members, a member deleted and made again in the
// middle of the loop, members changed between runs, a register's number or
// text added and taken away
function trace(s) { console.log(String(s)); }
Object.prototype.inh = 5;
function P() {}
P.prototype.inh = 2;
var plain = { a: 1, b: 2, v: 0 };
var text = { a: "t", b: 3, v: "w" };
var p = new P();
p.a = 1;
p.b = 1;
p.v = 0;
var acc = { a: 2, b: 0 };
Object.defineProperty(acc, "v", { get: function () { return 7; }, set: function (x) { trace("set " + x); } });
var arr = [];
arr.a = 3;
arr.b = 1;
arr.v = 0;
function run(o, name) {
    var s = 0;
    for (var i = 0; i < 5; i++) {
        if (i == 2) {
            delete o.a;
            o.a = 10;
        }
        o.a = o.a + 1;
        o.b = o.b * 2 - i;
        o.inh = o.inh + 1;
        o.v = o.v + i;
        var k = i < 3 ? 1 : "1";
        o.inh = o.inh - k;
        o.v = o.v + k;
        s = s + o.a + o.b;
    }
    trace(name + " " + o.a + " " + o.b + " " + o.inh + " " + o.v + " " + s);
}
function all() {
    run(plain, "plain");
    run(text, "text");
    run(p, "p");
    run(acc, "acc");
    run(arr, "arr");
}
all();
acc.a = "z";
p.b = 0.5;
delete plain.inh;
all();
