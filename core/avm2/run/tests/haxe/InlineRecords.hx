// Calls run in one loop that take the place of an earlier call at the same
// depth: methods of different classes in turn, the same method bound in two
// subclasses whose super calls differ, methods of closures made in different
// scopes, and errors thrown from deep calls and caught higher up, after
// which the calls go on at the same depths. Each call must see its own
// receiver, super class and scopes.
class Base {
    public var tag:String;

    public function new(tag:String) {
        this.tag = tag;
    }

    public function label(n:Int):String {
        return n <= 0 ? tag : tag + label(n - 1);
    }

    public function who():String {
        return "base";
    }
}

class Left extends Base {
    override public function who():String {
        return "left<" + super.who() + ">";
    }
}

class Right extends Left {
    override public function who():String {
        return "right<" + super.who() + ">";
    }
}

// Derived from the player's Error class in the movie, so that no wrapper
// is involved.
#if flash
typedef NativeBase = flash.errors.Error;
#else
class NativeBase {
    public function new(m:String) {}
}
#end

class Deep extends NativeBase {
    public var n:Int;

    public function new(n:Int) {
        super("deep");
        this.n = n;
    }
}

class InlineRecords {
    static function depth(n:Int, b:Base):String {
        return n <= 0 ? b.who() : depth(n - 1, b);
    }

    static function fail(n:Int):Int {
        if (n == 2) return fail(n - 1) * 10;
        if (n <= 0) throw new Deep(n);
        return fail(n - 1) + 1;
    }

    static function guarded(n:Int):String {
        try {
            return "ok " + fail(n);
        } catch (e:Deep) {
            return "caught " + e.n;
        }
    }

    static function counter(start:Int):Int->Int {
        var total = start;
        return function(by:Int) {
            total += by;
            return total;
        };
    }

    static function apply(f:Int->Int, n:Int):Int {
        return n <= 0 ? f(1) : apply(f, n - 1);
    }

    static function main() {
        var objects:Array<Base> = [new Base("b"), new Left("l"), new Right("r"), new Left("m"), new Base("c")];
        var line = "";
        for (round in 0...2) for (o in objects) line += depth(3, o) + " ";
        Out.line("who " + line);
        line = "";
        for (o in objects) line += o.label(2) + " ";
        Out.line("labels " + line);
        line = "";
        for (n in [0, 3, 1, 4]) line += guarded(n) + "; ";
        Out.line("guarded " + line);
        line = "";
        for (o in objects) line += depth(2, o) + " ";
        Out.line("after " + line);
        var a = counter(10), b = counter(100);
        line = "";
        for (round in 0...3) line += apply(a, 2) + " " + apply(b, 2) + " ";
        Out.line("closures " + line);
    }
}
