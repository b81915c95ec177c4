// Text members of the top-level library: JSON.parse and JSON.stringify of a
// 1 MB document, a global RegExp replace over 1 MB, split by a RegExp, and
// 100,000 Date.parse and toUTCString. Each part runs once and writes "part
// checksum seconds": traced in the movie, printed by node from the -js
// build.
class BenchText {
    static var seed = 0x2545F491;

    // xorshift32: shifts and xors only, so both targets draw the same values.
    static function next():Int {
        var x = seed;
        x ^= x << 13;
        x ^= x >>> 17;
        x ^= x << 5;
        seed = x;
        return x & 0x3fffffff;
    }

    static function global(name:String):Dynamic {
        #if js
        return js.Syntax.code("globalThis[{0}]", name);
        #else
        return switch (name) {
            case "JSON": untyped __global__["JSON"];
            case "RegExp": untyped __global__["RegExp"];
            default: untyped __global__["Date"];
        }
        #end
    }

    static function regexp(source:String, flags:String):Dynamic {
        var c:Dynamic = global("RegExp");
        #if js
        return js.Syntax.code("new {0}({1}, {2})", c, source, flags);
        #else
        return untyped __new__(c, source, flags);
        #end
    }

    static function document(bytes:Int):String {
        var items = [];
        var size = 0;
        while (size < bytes) {
            var n = next();
            var item = '{"id":' + n + ',"name":"item ' + (n % 1000) + '","score":' + (n % 10000) / 100
                + ',"tags":["a","b\\u00e9","c"],"ok":' + (n % 2 == 0 ? "true" : "false") + ',"next":null}';
            items.push(item);
            size += item.length + 1;
        }
        return "[" + items.join(",") + "]";
    }

    static function text(bytes:Int):String {
        var words = [];
        var size = 0;
        while (size < bytes) {
            var w = "w" + (next() % 100000) + (next() % 3 == 0 ? "oo" : "");
            words.push(w);
            size += w.length + 1;
        }
        return words.join(next() % 2 == 0 ? " " : "  ");
    }

    static function stamp():Float {
        #if js
        return js.Syntax.code("Number(process.hrtime.bigint()) / 1e9");
        #else
        return Date.now().getTime() / 1000;
        #end
    }

    static function time(name:String, f:Void->Float) {
        var t0 = stamp();
        var r = f();
        var t1 = stamp();
        var line = name + " " + r + " " + (t1 - t0);
        #if js
        js.Syntax.code("console.log({0})", line);
        #else
        flash.Lib.trace(line);
        #end
    }

    static function main() {
        var J:Dynamic = global("JSON");
        var doc = document(1 << 20);
        var tx:Dynamic = text(1 << 20);
        var parsed:Dynamic = null;
        time("json_parse", function() {
            parsed = J.parse(doc);
            return parsed.length;
        });
        time("json_stringify", function() {
            var s:String = J.stringify(parsed);
            return s.length;
        });
        time("regexp_replace", function() {
            var s:String = tx.replace(regexp("o+", "g"), "0");
            return s.length;
        });
        time("regexp_split", function() {
            var a:Array<Dynamic> = tx.split(regexp("\\s+", ""));
            return a.length;
        });
        var D:Dynamic = global("Date");
        var texts = [for (i in 0...1000) "2000/" + (1 + i % 12) + "/" + (1 + i % 28) + " " + (i % 24) + ":" + (i % 60) + ":" + (i % 60)];
        time("date_parse", function() {
            var sum = 0.0;
            for (i in 0...100000)
                sum += D.parse(texts[i % 1000]) / 1e9;
            return Math.round(sum);
        });
        time("date_to_string", function() {
            var total = 0;
            #if js
            var d:Dynamic = js.Syntax.code("new Date(2000, 0, 1)");
            #else
            var d:Dynamic = untyped __new__(D, 2000, 0, 1);
            #end
            // toUTCString: the movie's haxe runtime puts its own toString on
            // Date's prototype.
            var text:Dynamic = Reflect.field(d, "toUTCString");
            for (i in 0...100000) {
                d.setTime(946684800000.0 + i * 3600000.0);
                var s:String = Reflect.callMethod(d, text, []);
                total += s.length;
            }
            return total;
        });
    }
}
