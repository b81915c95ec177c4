// Exceptions of several classes caught by type, after unwinding several
// calls, inside loops and rethrown from a handler. The classes derive from
// the player's Error class in the movie (so no wrapper is involved).
#if flash
typedef NativeBase = flash.errors.Error;
#else
class NativeBase {
    public var message:String;

    public function new(m:String) message = m;
}
#end

class MyError extends NativeBase {
    public var code:Int;

    public function new(c:Int) {
        super("my");
        code = c;
    }
}

class SubError extends MyError {
    public function new(c:Int) super(c * 2);
}

class OtherError extends NativeBase {
    public function new() super("other");
}

class Exceptions {
    static function thrower(kind:Int):Void {
        switch (kind) {
            case 0: throw new OtherError();
            case 1: throw new MyError(7);
            case 2: throw new SubError(5);
            default:
        }
    }

    static function classify(kind:Int):String {
        try {
            thrower(kind);
            return "none";
        } catch (e:SubError) {
            return "sub " + e.code;
        } catch (e:MyError) {
            return "my " + e.code;
        } catch (e:OtherError) {
            return "other " + e.message;
        }
    }

    static function deep(n:Int):Int {
        if (n == 0) throw new MyError(99);
        return deep(n - 1) + 1;
    }

    static function main() {
        for (k in 0...4) Out.line(classify(k));
        try {
            deep(20);
        } catch (e:MyError) {
            Out.line("deep " + e.code);
        }
        var count = 0;
        for (i in 0...10) {
            try {
                if (i % 3 == 0) throw new SubError(i);
                count += i;
            } catch (e:MyError) {
                count += 100 + e.code;
            }
        }
        Out.line("count " + count);
        try {
            try {
                throw new MyError(1);
            } catch (e:MyError) {
                throw new SubError(e.code + 1);
            }
        } catch (e:SubError) {
            Out.line("rethrown " + e.code);
        }
    }
}
