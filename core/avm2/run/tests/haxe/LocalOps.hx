// Ops fused with the op after them: an int local plus or minus a constant
// (wrapping at 32 bits), the return of a sum of ints (wrapping), in and out
// of a handler's range, and the return of a local, whose value the return
// coerces (ints to floats, negative zero and NaN kept, objects and nulls of
// a class); through static calls the loop runs (the receiver's script slot
// read with the argument's sum), with errors thrown below and caught in
// the middle, and branches that join between the read and the op, which
// must not be fused.
// Thrown errors derive from the player's Error class in the movie, so that
// no wrapper is involved.
#if flash
typedef Thrown = flash.errors.Error;
#else
class Thrown {
    public var message:String;

    public function new(m:String) message = m;
}
#end

class Box {
    public var v:Int;

    public function new(v:Int) {
        this.v = v;
    }
}

class LocalOps {
    static function fib(n:Int):Int {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    static function shifts(n:Int):String {
        var a = n - 1, b = n + 1, c = n + 2147483647, d = n - 2147483647, e = n + 100000, f = n - -7;
        return a + " " + b + " " + c + " " + d + " " + e + " " + f;
    }

    static function widen(n:Int):Float {
        var x:Int = n;
        return x;
    }

    static function same(f:Float):Float {
        var x = f;
        return x;
    }

    static function text(s:String):String {
        var x = s;
        return x;
    }

    static function box(b:Box):Box {
        var x = b;
        return x;
    }

    static function any(d:Dynamic):Dynamic {
        var x = d;
        return x;
    }

    static function joinedSum(c:Bool, a:Int, b:Int):Int {
        return (c ? a : b) - 1;
    }

    static function joinedReturn(c:Bool, a:Int, b:Int):Int {
        var x = c ? a : b;
        return x;
    }

    static function down(n:Int):Int {
        if (n == 0) throw new Thrown("bottom");
        if (n < 0) return 0;
        return down(n - 1) + 1;
    }

    static function middle(n:Int):Int {
        try {
            return down(n - 1);
        } catch (e:Thrown) {
            return -n;
        }
    }

    static function id(x:Int):Int {
        return x;
    }

    // Static calls whose argument is the local plus or minus a constant: the
    // largest constants read with the receiver, one past them, and zero.
    static function offsets(n:Int):String {
        return id(n - 127) + " " + id(n + 127) + " " + id(n - 128) + " " + id(n + 128) + " " + id(n - 255) + " "
            + id(n + 0) + " " + id(n - 0) + " " + id(n - 1) + " " + id(n + 1);
    }

    static function sum(a:Int, b:Int):Int {
        return a + b;
    }

    static function guardedSum(a:Int, b:Int):Int {
        try {
            return a + down(b);
        } catch (e:Thrown) {
            return -a;
        }
    }

    static function countdown(n:Int):Int {
        var steps = 0;
        while (n > 0) {
            n = n - 3;
            steps = steps + 1;
        }
        return steps;
    }

    static function main() {
        Out.line("fib " + fib(20));
        for (n in [0, 1, -1, 2147483647, -2147483648, 123456789]) Out.line("shifts " + n + ": " + shifts(n));
        for (n in [0, 2147483647, -2147483648, 2147483520, -2147483521]) Out.line("offsets " + n + ": " + offsets(n));
        Out.line("widen " + widen(-5) + " " + widen(2147483647));
        Out.line("negative zero " + (1 / same(-0.0) < 0) + ", NaN " + Math.isNaN(same(Math.NaN)));
        Out.line("text " + text("abc") + " " + (text(null) == null));
        Out.line("box " + box(new Box(4)).v + " " + (box(null) == null));
        Out.line("any " + any(3) + " " + any("s") + " " + (any(null) == null));
        Out.line("joined " + joinedSum(true, 10, 20) + " " + joinedSum(false, 10, 20) + " "
            + joinedReturn(true, 1, 2) + " " + joinedReturn(false, 1, 2));
        try {
            down(30);
        } catch (e:Thrown) {
            Out.line("caught " + e.message);
        }
        Out.line("middle " + middle(5) + " " + middle(0));
        Out.line("countdown " + countdown(10) + " " + countdown(-1));
        Out.line("sum " + sum(2, 3) + " " + sum(2147483647, 1) + " " + sum(-2147483648, -1));
        Out.line("guarded " + guardedSum(10, -4) + " " + guardedSum(10, 0));
    }
}
