// members read from values held in registers, in loops over values of
// several kinds: values pushed before the two, text members, an inherited
// member, an accessor, elements past an array's run and holes, keys held in
// registers, members changed and deleted between passes, members of text
// and numbers
function trace(s) { console.log(String(s)); }
function P() {}
P.prototype.inh = "p";
var acc = {};
Object.defineProperty(acc, "v", { get: function () { return "got"; } });
var arr = [10, 20, 30];
arr[5] = 50;
var vals = [{ a: 1, s: "t" }, new P(), acc, arr];
var keys = ["a", "s", "inh", "v", "length", 1, 4, 5];
function run(vals, keys, pass) {
    for (var i = 0; i < vals.length; i++) {
        var o = vals[i];
        var line = pass + ":" + i;
        for (var j = 0; j < keys.length; j++) {
            var key = keys[j];
            line = line + " " + (o[key] === undefined ? "-" : o[key]);
        }
        trace(line);
    }
    var text = "abc";
    var seven = 7;
    trace(text.length + " " + typeof seven.a);
}
run(vals, keys, 0);
delete vals[0].a;
vals[0].b = 3;
vals[0].a = "x";
arr[1] = "s";
arr.length = 2;
run(vals, keys, 1);
