// A comparator sort of 200,000 mixed Numbers and Strings (ints and fractions
// of both signs, every third one as its decimal text): the comparator's
// subtraction turns the strings into numbers. Writes "sort_mixed checksum
// seconds": traced in the movie, printed by node from the -js build.
class SortMixed {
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

    static function mixed(n:Int):Array<Dynamic> {
        var a:Array<Dynamic> = [];
        for (i in 0...n) {
            var r = next();
            var v:Float = r % 2 == 0 ? (r >> 2) % 2000000 - 1000000 : (r >> 2) / 4096.0 - 65536.0;
            a.push(i % 3 == 0 ? Std.string(v) : v);
        }
        return a;
    }

    static function stamp():Float {
        #if js
        return js.Syntax.code("Number(process.hrtime.bigint()) / 1e9");
        #else
        return Date.now().getTime() / 1000;
        #end
    }

    static function main() {
        var values = mixed(200000);
        var t0 = stamp();
        values.sort(function(a:Dynamic, b:Dynamic):Int {
            var d:Float = a - b;
            return d < 0 ? -1 : (d > 0 ? 1 : 0);
        });
        var t1 = stamp();
        var sum = 0.0;
        for (i in 0...100) {
            var x:Float = values[i * 1999] - 0;
            sum += x * (i + 1);
        }
        var line = "sort_mixed " + sum + " " + (t1 - t0);
        #if js
        js.Syntax.code("console.log({0})", line);
        #else
        flash.Lib.trace(line);
        #end
    }
}
