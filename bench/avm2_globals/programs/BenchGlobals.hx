// The top-level library's hot members: a sort of 100,000 Floats with a
// comparator, a default sort of 100,000 Strings, split and join of 1 MB,
// 10^7 Vector.<Float> reads and writes, 10^6 Math calls and 100,000 toFixed.
// Each part runs once and writes "part checksum seconds": traced in the
// movie, printed by node from the -js build.
class BenchGlobals {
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

    static function floats(n:Int):Array<Float> {
        var a = [];
        for (i in 0...n)
            a.push(next() / 1024.0);
        return a;
    }

    static function strings(n:Int):Array<String> {
        var a = [];
        for (i in 0...n)
            a.push("k" + next());
        return a;
    }

    static function text(bytes:Int):String {
        var words = [];
        var size = 0;
        while (size < bytes) {
            var w = "w" + (next() % 100000);
            words.push(w);
            size += w.length + 1;
        }
        return words.join(",");
    }

    static function sortFloats(a:Array<Float>):Float {
        a.sort(function(x:Float, y:Float) return x < y ? -1 : (x > y ? 1 : 0));
        return a[0] + a[a.length >> 1] + a[a.length - 1];
    }

    static function sortStrings(a:Array<String>):Float {
        var d:Dynamic = a;
        d.sort();
        return a[0].length + a[a.length >> 1].length + a[a.length - 1].length;
    }

    static function splitJoin(s:String):Float {
        var parts = s.split(",");
        var back = parts.join(";");
        return parts.length + back.length;
    }

    static function vectorReadsWrites():Float {
        var v = new haxe.ds.Vector<Float>(1024);
        for (i in 0...1024)
            v[i] = i * 0.5;
        var sum = 0.0;
        var i = 0;
        // Five million iterations of one read and one write each.
        while (i < 5000000) {
            var x = v[(i * 7) & 1023];
            v[i & 1023] = x + 1.0;
            sum += x;
            i++;
        }
        return sum;
    }

    static function mathCalls():Float {
        var sum = 0.0;
        var i = 0;
        // Four calls per iteration.
        while (i < 250000) {
            var x = i * 0.001;
            sum += Math.sqrt(x) + Math.sin(x) + Math.floor(x) + Math.abs(-x);
            i++;
        }
        return sum;
    }

    static function toFixed(a:Array<Float>):Float {
        var total = 0;
        for (i in 0...100000) {
            var d:Dynamic = a[i];
            var s:String = d.toFixed(3);
            total += s.length;
        }
        return total;
    }

    // Seconds: the player's Date has whole milliseconds, node's clock finer.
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
        var fl = floats(100000);
        var st = strings(100000);
        var tx = text(1 << 20);
        var fx = floats(100000);
        time("sort_floats", function() return sortFloats(fl));
        time("sort_strings", function() return sortStrings(st));
        time("split_join", function() return splitJoin(tx));
        time("vector", vectorReadsWrites);
        time("math", mathCalls);
        time("to_fixed", function() return toFixed(fx));
    }
}
