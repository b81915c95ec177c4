// Closures: captured variables, captured loop variables, method closures and
// functions returning functions.
class Adder {
    var base:Int;

    public function new(b:Int) base = b;

    public function add(x:Int):Int return base + x;
}

class Closures {
    static function twice(f:Int->Int, x:Int):Int return f(f(x));

    static function makeCounter():Void->Int {
        var n = 0;
        return function() {
            n += 1;
            return n;
        };
    }

    static function main() {
        var k = 3;
        var addK = function(x:Int) return x + k;
        Out.line("addK " + addK(4));
        k = 10;
        Out.line("addK " + addK(4));
        Out.line("twice " + twice(addK, 1));
        var c1 = makeCounter();
        var c2 = makeCounter();
        c1();
        c1();
        Out.line("counters " + c1() + " " + c2());
        var fs:Array<Void->Int> = [];
        for (i in 0...4) fs[i] = function() return i * i;
        var s = "";
        for (f in fs) s += f() + ",";
        Out.line("loop " + s);
        var a = new Adder(100);
        var m = a.add;
        Out.line("method " + m(5) + " " + twice(m, 1));
        var compose = function(f:Int->Int, g:Int->Int) return function(x:Int) return f(g(x));
        Out.line("compose " + compose(addK, m)(1));
    }
}
