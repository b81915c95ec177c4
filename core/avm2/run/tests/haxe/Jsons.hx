// JSON.parse and JSON.stringify where ECMAScript and the player agree:
// generated documents (nesting, escapes, UTF-16 and astral text, numbers at
// the edges) parsed and written back compact, indented, through a replacer
// function and a reviver. Objects enumerate in the player's own order, so
// members are written through a replacer list of every key, sorted. node
// runs the JavaScript build for the expected text.
class Jsons {
    // A generator exact in doubles on both sides.
    static var seed:Float = 12345;

    static function next(n:Int):Int {
        seed = (seed * 16807) % 2147483647;
        return Std.int(seed % n);
    }

    static function json():Dynamic {
        #if flash
        return untyped __global__["JSON"];
        #else
        return js.Syntax.code("JSON");
        #end
    }

    static var pieces = ["a", "Z", " ", "\\\"", "\\\\", "\\/", "\\n", "\\t", "\\u00e9", "\\u20ac", "\\ud83d\\ude00",
        "\u00e9", "\u03b1\u03b2", "\u{1F601}", "\\u0001", "x y", "\\b\\f\\r"];
    // The largest double and the subnormals read and print by the machine's
    // own number rules (their own tests hold them).
    static var numbers = ["0", "-0", "1", "-1", "42", "268435455", "268435456", "-268435456", "-268435457", "1e3",
        "2.5", "-0.125", "1E-7", "123456789012345", "1234567890123456789", "1e400",
        "0.1", "3.14159", "100e-2"];
    static var keys:Array<String> = [];

    static function text():String {
        var out = "\"";
        for (i in 0...next(5)) out += pieces[next(pieces.length)];
        return out + "\"";
    }

    static function value(depth:Int):String {
        var k = depth > 5 ? next(4) : next(7);
        switch (k) {
            case 0:
                return numbers[next(numbers.length)];
            case 1:
                return text();
            case 2:
                return ["true", "false", "null"][next(3)];
            case 3:
                return text();
            case 4, 5:
                var items = [for (i in 0...next(4)) value(depth + 1)];
                return (next(2) == 0 ? "[" : "[ ") + items.join(next(2) == 0 ? "," : " ,\n ") + "]";
            default:
                var members = [];
                for (i in 0...next(4)) {
                    var key = "k" + next(12);
                    if (keys.indexOf(key) < 0) keys.push(key);
                    members.push("\"" + key + "\"" + (next(2) == 0 ? ":" : " : ") + value(depth + 1));
                }
                return "{" + members.join(",") + "}";
        }
    }

    static function main() {
        var J:Dynamic = json();
        for (i in 0...200) {
            keys = [];
            var doc = value(0);
            keys.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
            var parsed:Dynamic = J.parse(doc);
            var list:Array<Dynamic> = keys.copy();
            Out.line(i + " compact " + J.stringify(parsed, list));
            // Written without a list (in the player's order), read back and
            // written with it: the same text.
            var plain:String = J.stringify(parsed);
            Out.line(i + " plain " + (J.stringify(J.parse(plain), list) == J.stringify(parsed, list)));
            Out.line(i + " indented " + J.stringify(parsed, list, next(2) == 0 ? (2 : Dynamic) : ("\t" : Dynamic)));
            var calls = 0;
            var counted:Dynamic = J.parse(doc, function(k:Dynamic, v:Dynamic):Dynamic {
                calls++;
                return Std.isOfType(v, String) ? "<" + v + ">" : v;
            });
            Out.line(i + " revived " + calls + " " + J.stringify(counted, list));
        }
        // Three documents of a megabyte (one of 128 KB in the sanitizers'
        // builds), written out whole compact and revived; the indented text is
        // read back to the compact one.
        for (i in 0...#if sanitized 1 #else 3 #end) {
            keys = [];
            var items = [];
            var size = 0;
            while (size < #if sanitized 1 << 17 #else 1 << 20 #end) {
                var v = value(1);
                size += v.length + 1;
                items.push(v);
            }
            var doc = "[" + items.join(i == 1 ? " ,\n " : ",") + "]";
            keys.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
            var parsed:Dynamic = J.parse(doc);
            var list:Array<Dynamic> = keys.copy();
            var compact:String = J.stringify(parsed, list);
            Out.line("large " + i + " " + doc.length + " compact " + compact);
            var indented:String = J.stringify(parsed, list, i == 2 ? ("\t" : Dynamic) : (2 : Dynamic));
            Out.line("large " + i + " indented " + indented.length + " " + (J.stringify(J.parse(indented), list) == compact));
            var doubled:String = J.stringify(parsed, function(k:Dynamic, v:Dynamic):Dynamic {
                return Std.isOfType(v, Float) ? v * 2 : v;
            });
            // Members in the player's own order, so the length only.
            Out.line("large " + i + " replaced " + doubled.length);
            var calls = 0;
            var counted:Dynamic = J.parse(doc, function(k:Dynamic, v:Dynamic):Dynamic {
                calls++;
                return Std.isOfType(v, String) ? "<" + v + ">" : v;
            });
            Out.line("large " + i + " revived " + calls + " " + J.stringify(counted, list));
        }
        // Nesting to the writer's and the reader's limits is in the table test.
        var deep = "";
        for (i in 0...1000) deep += "[";
        deep += "0";
        for (i in 0...1000) deep += "]";
        Out.line("deep " + J.stringify(J.parse(deep)).length);
        var replaced = J.stringify(([1, 2, {c: "x"}] : Array<Dynamic>), function(k:Dynamic, v:Dynamic):Dynamic {
            return Std.isOfType(v, Float) ? v * 10 : v;
        });
        Out.line("replacer " + replaced);
        var bad = ["", " ", "[1,]", "{\"a\":1,}", "[1 2]", "tru", "nullx", "01x", "-", "1.", "+1", ".5", "[1,", "{",
            "{\"a\"", "{\"a\":", "\"abc", "\"\\x\"", "\"\\u12\"", "\"a\tb\"", "{a:1}"];
        for (b in bad) {
            var r = "error";
            try {
                r = Std.string(J.stringify(J.parse(b)));
            } catch (e:Dynamic) {}
            Out.line("bad '" + b + "' " + r);
        }
        Out.line("edges " + J.stringify(([1.5e300, -0.0, 1e21, 1e-7, 123e-20, 0.000001, 1 / 3] : Array<Dynamic>)));
        Out.line("strings " + J.stringify(["\u0001\u001f", "a\"b", "/", "\u007f\u0080\u00ff", "\u2028"]));
        // One member each, so that the order is the same everywhere: texts
        // with every kind of escape, numbers, an index key, a class's
        // variable beside a dynamic one, toJSON on the object and on its class.
        for (t in ["plain", "q\"b\\s/", "\u0001\u001f\t\n\r\u0008\u000c", "caf\u00e9 \u00ff", "\u03b1\u2028", "\u{1F600}"])
            Out.line("member " + J.stringify({k: t}) + " " + J.stringify([t, {}]));
        for (n in ([0, -0.0, 7, -2147483648, 2147483647, 0.1, -1.5e-7, 1e21, 123456789012, -4.25, Math.NaN] : Array<Dynamic>))
            Out.line("number " + J.stringify({n: n}) + " " + J.stringify([n]));
        // Doubles of 17 digits (n / 7), written as node writes them; and read
        // back from 16-digit texts below 2^53, which both sides read alike
        // (longer ones the player reads in two roundings, its own test).
        var sevenths:Array<Dynamic> = [for (i in 0...40) (next(1 << 30) + i) / 7.0];
        Out.line("sevenths " + J.stringify(sevenths));
        var texts = [for (i in 0...40) (10000000 + next(80000000)) + "." + Std.string(100000000 + next(100000000)).substr(1)];
        Out.line("sixteen " + J.stringify(J.parse("[" + texts.join(",") + "]")));
        var keyed:Dynamic = J.parse('{"":1,"a":2,"b\\"c":3,"\\u0041":4,"\u00e9":5,"a":6,"ab":7}');
        Out.line("keys " + J.stringify(keyed, (["", "A", "a", "ab", "b\"c", "\u00e9"] : Array<Dynamic>)));
        Out.line("index " + J.stringify(J.parse('{"5":{"x":[1,{"7":true}]}}')));
        Out.line("class " + J.stringify({inner: new Point(3)}) + " " + J.stringify(new Stamped()));
        Out.line("toJSON " + J.stringify({a: {toJSON: function(k:String) return "T" + k}, b: null}.a) + " "
            + J.stringify([{toJSON: function(k:String) return k + "!"}]));
        Out.line("space " + J.stringify({a: [1]}, null, 12) + J.stringify([1], null, "abcdefghijkl") + J.stringify([1], null, 0));
        // Names plain and escaped, narrow and wide, one to an object and then
        // together through a list, compact and indented.
        var names = ["id", "q\"b", "back\\", "tab\t", "\u0001\u001f", "caf\u00e9", "\u00ff", "\u03b1\u03b2", "\u2028",
            "\u{1F600}", "", "7", "long name " + [for (i in 0...40) "x"].join("")];
        var all:Dynamic = {};
        for (n in names) {
            var one:Dynamic = {};
            Reflect.setField(one, n, n.length);
            Reflect.setField(all, n, [n]);
            Out.line("name " + J.stringify(one) + " " + J.stringify(one, null, 1) + " " + J.stringify([one, {v: n}]));
        }
        var sorted = names.copy();
        sorted.sort(function(a, b) return a < b ? -1 : (a > b ? 1 : 0));
        Out.line("names " + J.stringify(all, (sorted : Array<Dynamic>)) + " " + J.stringify(all, (sorted : Array<Dynamic>), "  "));
        // Narrow text, then wide, then narrow again in one output.
        Out.line("widening " + J.stringify(([{a: "x\n"}, 1.5, "\u03b1", {b: "y\t"}, -2, ["\u{1F600}", "z"]] : Array<Dynamic>)));
        // toJSON seen as soon as it appears: put on Object.prototype by one
        // toJSON (arrays inherit it too), and on a later object by the replacer.
        var proto:Dynamic = #if flash untyped __global__["Object"].prototype #else js.Syntax.code("Object.prototype") #end;
        var adder:Dynamic = {};
        adder.toJSON = function(k:String):Dynamic {
            Reflect.setField(proto, "toJSON", function(kk:String) return "P" + kk);
            return "adder" + k;
        };
        var seen = J.stringify(([{x: 1}, adder, {y: 2}, [3], {z: 4}] : Array<Dynamic>));
        Reflect.deleteField(proto, "toJSON");
        Out.line("toJSON added to the prototype " + seen + " then " + J.stringify([{x: 1}]));
        var later:Dynamic = {q: 1};
        var early:Dynamic = {p: 2};
        Out.line("toJSON added by the replacer " + J.stringify(([early, later, later] : Array<Dynamic>), function(k:Dynamic, v:Dynamic):Dynamic {
            if (k == "0") later.toJSON = function(kk:String) return "L" + kk;
            return v;
        }));
        // More kinds of object than the writer remembers toJSON answers for,
        // in turn, twice.
        var kinds:Array<Dynamic> = [];
        for (round in 0...2)
            for (k in ([new Stamped(), {w: 1}, [round], new Point(round), new Other(), new Bare(), "s", new Stamped()] : Array<Dynamic>))
                kinds.push(k);
        Out.line("kinds " + J.stringify(kinds) + " " + J.stringify({inner: kinds}));
    }
}

class Other {
    public function new() {}

    public function toJSON(k:String):Dynamic {
        return "other" + k;
    }
}

class Bare {
    public function new() {}
}

class Point {
    public var x:Int;

    public function new(x:Int) {
        this.x = x;
    }
}

// A class whose toJSON answers for its instances.
class Stamped {
    public function new() {}

    public function toJSON(k:String):Dynamic {
        return "stamped" + k;
    }
}
