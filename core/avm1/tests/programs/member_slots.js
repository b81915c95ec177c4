// members read and stored in a loop over objects of different layouts: the
// same name at other places, on a prototype only, deleted and made again
function trace(s) { console.log(String(s)); }
function P() {}
P.prototype.a = 100;
P.prototype.b = 200;
var objs = [{ a: 1, b: 2 }, { b: 3, a: 4 }, { c: 5, a: 9, b: 8 }, new P()];
for (var pass = 0; pass < 3; pass++) {
    for (var i = 0; i < objs.length; i++) {
        var o = objs[i];
        o.a = o.a + 1;
        trace(pass + " " + i + " " + o.a + " " + o.b);
    }
    delete objs[0].a;
    objs[0].a = 7 * pass;
    objs[1].b = "s";
}
trace(P.prototype.a);
