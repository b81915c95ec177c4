// Array.sort by comparators of every shape, each run twice: the comparator
// given directly, and the same one called from inside a wrapper, so that
// the sort's own call of it takes no shortcut. Both runs must agree on the
// sorted array, the comparator's calls in order and what was thrown, on
// inputs with ties, negative zero, NaN, infinities and ints beside
// fractions. Sorted arrays are printed where the order is total (node's
// sort gives the same); otherwise only the agreement.
class SortComparators {
    public static var log:Array<String> = [];

    static function text(a:Array<Dynamic>):String {
        // Negative zero and ints against fractions show.
        return [for (v in a) (v == 0 && 1 / v < 0) ? "-0" : Std.string(v)].join(",");
    }

    // Sorts a copy by `f` (with options where given), and gives the array,
    // the calls `f` logged and what was thrown.
    static function run(input:Array<Dynamic>, f:Dynamic, options:Int):String {
        var a = input.copy();
        log = [];
        var thrown = "";
        var given = "";
        try {
            #if flash
            if (options >= 0) {
                var u:Dynamic = a;
                var r:Dynamic = u.sort(f, options);
                given = " gave " + (Std.isOfType(r, Array) ? text(r) : Std.string(r));
            } else {
                a.sort(f);
            }
            #else
            a.sort(f);
            #end
        } catch (e:Dynamic) {
            thrown = " thrown " + Std.string(e);
        }
        return text(a) + given + thrown + " calls " + log.join(" ");
    }

    static function check(name:String, input:Array<Dynamic>, f:Dynamic, total:Bool, options:Int = -1) {
        var direct = run(input, f, options);
        var wrapped = run(input, function(x:Dynamic, y:Dynamic):Dynamic return f(x, y), options);
        var agree = direct == wrapped ? "agree" : "DIFFER direct " + direct + " wrapped " + wrapped;
        var sorted = input.copy();
        if (total) {
            sorted.sort(f);
            Out.line(name + " " + agree + " " + text(sorted));
        } else {
            Out.line(name + " " + agree);
        }
    }

    static function ascending(a:Float, b:Float):Int return a < b ? -1 : (a > b ? 1 : 0);

    static function main() {
        var distinct:Array<Dynamic> = [5.5, -2, 17, 0, 3.25, -40, 1e6, 8, -0.5, 1 / 0, -1 / 0, 2147483647, -2147483648];
        var ties:Array<Dynamic> = [3, 1.5, 3, -0.0, 0, 1.5, -0.0, 7, 3.0, 0, -1, 7, 1.5, -0.0];
        var nans:Array<Dynamic> = [2, Math.NaN, -1, 0.5, Math.NaN, 8, -0.0, 0, 3];
        var ints:Array<Dynamic> = [9, -3, 4, 4, 0, 12, -3, 7, 1, 0, 5];
        var many:Array<Dynamic> = [];
        var seed = 12345;
        for (i in 0...300) {
            seed = (seed * 1103515245 + 12345) & 0x7fffffff;
            many.push(seed % 3 == 0 ? (seed >> 8) % 50 : ((seed >> 8) % 400) / 8 - 25);
        }

        // Decisions on the numbers alone: no call of them can be seen.
        var up = function(a:Float, b:Float) return a < b ? -1 : (a > b ? 1 : 0);
        var down = function(a:Float, b:Float):Int {
            if (a > b) return -1;
            if (a < b) return 1;
            return 0;
        };
        var noEqual = function(a:Float, b:Float) return a <= b ? -1 : 1;
        var intUp = function(a:Int, b:Int) return a < b ? -1 : (a == b ? 0 : 1);
        var fraction = function(a:Float, b:Float):Float return a < b ? -0.5 : (a > b ? 2.5 : 0.0);
        var nanLast = function(a:Float, b:Float) return a != a ? (b != b ? 0 : 1) : (b != b ? -1 : (a < b ? -1 : (a > b ? 1 : 0)));
        for (input in [distinct, ties, nans, many]) {
            var total = input == distinct;
            check("up", input, up, total);
            check("down", input, down, total);
            check("noEqual", input, noEqual, total);
            check("fraction", input, fraction, false);
            check("nanLast", input, nanLast, total);
            check("static", input, ascending, total);
        }
        check("intUp", ints, intUp, false);
        check("intUp mixed", distinct, intUp, false);
        // Options with a comparator: DESCENDING, UNIQUESORT, RETURNINDEXEDARRAY, NUMERIC.
        for (options in [2, 4, 8, 16, 18, 6])
            for (input in [distinct, ties, nans])
                check("up options " + options, input, up, false, options);

        // Comparators the sort must run in full.
        var calls = 0;
        var counted = function(a:Float, b:Float) {
            calls++;
            log.push(a + "~" + b);
            return a < b ? -1 : (a > b ? 1 : 0);
        };
        var throwing = function(a:Float, b:Float):Int {
            log.push(a + "~" + b);
            if (log.length == 7) throw "stop at " + a;
            return a < b ? -1 : (a > b ? 1 : 0);
        };
        var textual = function(a:Dynamic, b:Dynamic):Dynamic {
            log.push(Std.string(a));
            return a < b ? "-1" : (a > b ? "1" : "0");
        };
        var defaults = function(a:Float, b:Float, ?scale:Int = 3) return a < b ? -scale : (a > b ? scale : 0);
        var bound = new Scaled(-1);
        for (input in [distinct, ties, nans]) {
            var total = input == distinct;
            check("counted", input, counted, total);
            check("throwing", input, throwing, false);
            check("textual", input, textual, total);
            check("defaults", input, defaults, total);
            check("bound", input, bound.compare, total);
            check("counted options 2", input, counted, false, 2);
        }
        // A comparator that grows and writes the array it sorts.
        var after = [];
        for (round in 0...2) {
            var a:Array<Dynamic> = distinct.copy();
            log = [];
            var self = function(x:Float, y:Float) {
                if (log.length == 3) a.push(42);
                if (log.length == 6) a[1] = -7;
                log.push(x + "~" + y);
                return x < y ? -1 : (x > y ? 1 : 0);
            };
            if (round == 0) {
                a.sort(self);
            } else {
                a.sort(function(x:Dynamic, y:Dynamic):Dynamic return self(x, y));
            }
            after.push(text(a) + " calls " + log.join(" "));
        }
        Out.line("self " + (after[0] == after[1] ? "agree" : "DIFFER " + after.join(" | ")));
    }
}

class Scaled {
    var sign:Int;

    public function new(sign:Int) {
        this.sign = sign;
    }

    public function compare(a:Float, b:Float):Int {
        SortComparators.log.push(a + "~" + b);
        return a < b ? sign : (a > b ? -sign : 0);
    }
}
