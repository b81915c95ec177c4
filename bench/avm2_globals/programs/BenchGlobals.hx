// The top-level library's hot members: a sort of 100,000 Floats with a
// comparator, a default sort of 100,000 Strings, split and join of 1 MB,
// 10^7 Vector.<Float> reads and writes, 10^6 Math calls and 100,000 toFixed.
// Compiled for the player with -D part=NAME, the program runs that part
// once and traces its checksum (with -D part=none it only builds the
// inputs); compiled with -js, node runs every part and prints its seconds.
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

    #if js
    static function time(name:String, f:Void->Float) {
        var t0:Float = js.Syntax.code("process.hrtime.bigint()");
        var r = f();
        var t1:Float = js.Syntax.code("process.hrtime.bigint()");
        js.Syntax.code("console.log({0} + ' ' + {1} + ' ' + (Number({2} - {3}) / 1e9).toFixed(4))", name, r, t1, t0);
    }
    #end

    static function main() {
        var fl = floats(100000);
        var st = strings(100000);
        var tx = text(1 << 20);
        var fx = floats(100000);
        #if js
        time("sort_floats", function() return sortFloats(fl));
        time("sort_strings", function() return sortStrings(st));
        time("split_join", function() return splitJoin(tx));
        time("vector", vectorReadsWrites);
        time("math", mathCalls);
        time("to_fixed", function() return toFixed(fx));
        #else
        var part = haxe.macro.Compiler.getDefine("part");
        var r:Float = switch (part) {
            case "sort_floats": sortFloats(fl);
            case "sort_strings": sortStrings(st);
            case "split_join": splitJoin(tx);
            case "vector": vectorReadsWrites();
            case "math": mathCalls();
            case "to_fixed": toFixed(fx);
            default: 0;
        }
        flash.Lib.trace(part + " " + r);
        #end
    }
}
