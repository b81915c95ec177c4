// Dynamic objects and maps, printed with their keys sorted: haxe's
// interpreter gives the expected text.
class Maps {
    static function sortedKeys<T>(it:Iterator<T>, less:T->T->Bool):Array<T> {
        var out = [];
        for (k in it) out.push(k);
        out.sort(function(a, b) return less(a, b) ? -1 : (less(b, a) ? 1 : 0));
        return out;
    }

    static function main() {
        var m = new Map<String, Int>();
        for (w in ["one", "two", "three", "two", "one", "one"]) m.set(w, m.exists(w) ? m.get(w) + 1 : 1);
        for (k in sortedKeys(m.keys(), function(a, b) return a < b)) Out.line(k + "=" + m.get(k));
        m.remove("two");
        Out.line("exists two " + m.exists("two") + " one " + m.exists("one"));
        var im = new Map<Int, String>();
        for (i in [30, 10, 20]) im.set(i, "n" + i);
        for (k in sortedKeys(im.keys(), function(a, b) return a < b)) Out.line(k + " -> " + im.get(k));
        var o:Dynamic = {};
        Reflect.setField(o, "zeta", 1);
        Reflect.setField(o, "alpha", 2);
        Reflect.setField(o, "mid", 3);
        var fields = Reflect.fields(o);
        fields.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        for (f in fields) Out.line(f + ":" + Reflect.field(o, f));
        Out.line("has " + Reflect.hasField(o, "mid") + " " + Reflect.hasField(o, "nope"));
        Reflect.deleteField(o, "mid");
        Out.line("after delete " + Reflect.fields(o).length);
    }
}
