// Library-heavy work: a comparator sort of 200,000 mixed values (integers and
// fractions of both signs) and JSON.parse and JSON.stringify of
// a 2 MB document. Each part runs once and writes "part checksum seconds":
// traced in the movie, printed by node from the -js build.
class BenchLibrary {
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

    // Ints and fractions of both signs, in turn as drawn, with few repeats:
    // the sort's partition makes many more comparisons on long runs of equal
    // values than node's merge sort.
    static function mixed(n:Int):Array<Float> {
        var a:Array<Float> = [];
        for (i in 0...n) {
            var r = next();
            a.push(r % 2 == 0 ? (r >> 2) % 2000000 - 1000000 : (r >> 2) / 4096.0 - 65536.0);
        }
        return a;
    }

    static function global(name:String):Dynamic {
        #if js
        return js.Syntax.code("globalThis[{0}]", name);
        #else
        return untyped __global__["JSON"];
        #end
    }

    // A ratio of 16 digits, eight after the point, below 2^53 as an integer:
    // longer digit strings are read by the player in two roundings (the digits
    // as an integer, then a division by a power of ten), and may come out an
    // ulp away from node's single correctly rounded reading, so both sides
    // would parse and write different numbers.
    static function ratio(n:Int):String {
        return (10000000 + (n >> 4) % 80000000) + "." + Std.string(100000000 + (n >> 2) % 100000000).substr(1);
    }

    static function document(bytes:Int):String {
        var items = [];
        var size = 0;
        while (size < bytes) {
            var n = next();
            var item = '{"id":' + n + ',"name":"item ' + (n % 1000) + '","score":' + (n % 10000) / 100
                + ',"ratio":' + ratio(n) + ',"tags":["a","b\\u00e9","c\\n"],"ok":' + (n % 2 == 0 ? "true" : "false")
                + ',"next":null,"child":{"x":' + (n % 640) + ',"y":-' + (n % 480) + '}}';
            items.push(item);
            size += item.length + 1;
        }
        return "[" + items.join(",") + "]";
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
        var values = mixed(200000);
        time("sort_mixed", function() {
            values.sort(function(x:Float, y:Float) return x < y ? -1 : (x > y ? 1 : 0));
            var sum = 0.0;
            for (i in 0...100)
                sum += values[i * 1999] * (i + 1);
            return sum;
        });
        var J:Dynamic = global("JSON");
        var doc = document(2 << 20);
        var parsed:Dynamic = null;
        time("json_parse", function() {
            parsed = J.parse(doc);
            return parsed.length + parsed[parsed.length >> 1].ratio;
        });
        time("json_stringify", function() {
            var s:String = J.stringify(parsed);
            return s.length;
        });
    }
}
