// Garbage made inside one script run, where collections run at the run's
// safe points: short-lived objects, strings grown by appends, and methods
// that natives call while they hold values of their own (a sort's
// comparator, forEach and every callbacks, getters read by JSON.stringify,
// toString called by join), each allocating and looping so that a
// collection would come inside them if their loops were taken for safe.
class Item {
    public var key:Int;
    public var name:String;

    public function new(key:Int, name:String) {
        this.key = key;
        this.name = name;
    }

    // The text of the item, made afresh at each call.
    public function toString():String {
        var s = "";
        for (i in 0...3) s += String.fromCharCode(97 + (key + i) % 26);
        return s + key;
    }
}

// A getter that allocates, read by the native JSON.stringify on flash.
class Shape {
    var side:Int;

    public function new(side:Int) {
        this.side = side;
    }

    #if flash
    @:getter(area) function get_area():String {
        return made(side);
    }
    #end

    public static function made(side:Int):String {
        var parts = [];
        for (i in 0...side) parts.push(Std.string(i * side));
        return parts.join("-");
    }
}

class CollectWithin {
    static function churn(rounds:Int):Int {
        var sum = 0;
        for (i in 0...rounds) {
            var o = {a: i, b: [i, i + 1, i + 2], c: "n" + i};
            sum = (sum + o.b[2] + o.c.length) % 1000003;
        }
        return sum;
    }

    static function grown(pieces:Int):String {
        var s = "";
        for (i in 0...pieces) s += "<" + i + ">";
        return s;
    }

    static function built(pieces:Int):String {
        var b = new StringBuf();
        for (i in 0...pieces) {
            b.add("[");
            b.add(i);
            b.add("]");
        }
        return b.toString();
    }

    static function digest(s:String):Int {
        // Some 40 characters through the text: each step is a safe point.
        var h = s.length;
        var step = Std.int(s.length / 40) + 1;
        var i = 0;
        while (i < s.length) {
            h = (h * 31 + s.charCodeAt(i)) % 1000003;
            i += step;
        }
        return h;
    }

    static function items(n:Int):Array<Item> {
        var out = [];
        var x = 17;
        for (i in 0...n) {
            x = (x * 1103 + 12345) % 65521;
            out.push(new Item(x % 500, "i" + i));
        }
        return out;
    }

    static function main() {
        Out.line("churn " + churn(60));
        Out.line("grown " + digest(grown(40)) + " " + grown(40).length);
        Out.line("built " + digest(built(40)) + " " + built(40).length);

        // The comparator allocates and loops on each call.
        var list = items(30);
        list.sort(function(a:Item, b:Item):Int {
            var ka = "", kb = "";
            for (i in 0...2) {
                ka += a.key + ".";
                kb += b.key + ".";
            }
            if (a.key != b.key) return a.key < b.key ? -1 : 1;
            return ka.length - kb.length + (a.name < b.name ? -1 : (a.name > b.name ? 1 : 0));
        });
        var keys = [];
        for (it in list) keys.push(it.key);
        Out.line("sorted " + digest(keys.join(",")) + " " + list[0].name + " " + list[29].name);

        // forEach and every from the native library, with callbacks that allocate.
        var seen = [];
        var words = [for (i in 0...20) "w" + i];
        #if flash
        (words : Dynamic).forEach(function(w:String, i:Int, a:Dynamic) {
            var t = "";
            for (k in 0...3) t += w + k;
            seen.push(t.length + i);
        });
        var mapped = [];
        (words : Dynamic).every(function(w:String, i:Int, a:Dynamic) {
            var t = [];
            for (k in 0...2) t.push(w + ":" + k);
            mapped.push(t.join("|"));
            return true;
        });
        #else
        for (i in 0...words.length) {
            var t = "";
            for (k in 0...3) t += words[i] + k;
            seen.push(t.length + i);
        }
        var mapped = [for (w in words) [for (k in 0...2) w + ":" + k].join("|")];
        #end
        Out.line("forEach " + digest(seen.join(",")) + " every " + digest(mapped.join(",")));

        // Getters read by a native, and toString called by a native's conversion.
        var shapes = [for (i in 1...10) new Shape(i)];
        var areas = [];
        #if flash
        for (s in shapes) areas.push(haxe.Json.parse(untyped __global__["JSON"].stringify(s)).area);
        #else
        for (i in 1...10) areas.push(Shape.made(i));
        #end
        Out.line("getters " + digest(areas.join(";")));
        var some = items(20);
        #if flash
        var joined:String = untyped some.join(",");
        #else
        var joined = [for (it in some) it.toString()].join(",");
        #end
        Out.line("joined " + digest(joined) + " " + joined.length);
        Out.line("after " + churn(30));
    }
}
