// haxe's exception idioms, one case a frame so that a case which fails
// leaves the next ones to run: values of several kinds thrown and caught
// typed and untyped, the wrapping haxe.Exception, its text, its stacks and a
// rethrow. haxe's wrapper reads Error.getStackTrace, which gives null in a
// release player for a movie of version 17 or lower.
import flash.errors.Error;

class Thrown {
    public var v:Int;

    public function new(v:Int) this.v = v;

    public function toString():String return "Thrown(" + v + ")";
}

class HaxeCatches {
    static var next = 0;
    static final cases = 14;

    static function line(s:String):Void flash.Lib.trace(s);

    static function rethrower():Void {
        try {
            throw "inner";
        } catch (e:String) {
            throw e;
        }
    }

    static function run(c:Int):Void {
        switch (c) {
            case 0:
                line("stack trace null " + (new Error("probe").getStackTrace() == null));
            case 1:
                try throw "x" catch (e:String) line("typed String " + e);
            case 2:
                try throw "x" catch (e:Dynamic) line("untyped String " + e);
            case 3:
                try throw 42 catch (e:Int) line("typed Int " + e);
            case 4:
                try throw 42 catch (e:Dynamic) line("untyped Int " + e);
            case 5:
                try throw new Thrown(3) catch (e:Thrown) line("typed class " + e.v);
            case 6:
                try throw new Thrown(3) catch (e:Dynamic) line("untyped class " + e);
            case 7:
                try throw new Error("boom") catch (e:Error) line("typed Error " + e.message);
            case 8:
                try throw new Error("boom") catch (e:Dynamic) line("untyped Error " + e);
            case 9:
                try throw "x" catch (e:haxe.Exception) line("Exception " + Std.string(e));
            case 10:
                try throw "x" catch (e:String) line("exceptionStack " + haxe.CallStack.exceptionStack().length);
            case 11:
                try rethrower() catch (e:String) line("rethrown " + e);
            case 12:
                line("callStack " + (haxe.CallStack.callStack().length > 0));
            case 13:
                try {
                    var o:Dynamic = null;
                    o.foo();
                } catch (e:Dynamic) line("null access " + e);
            default:
        }
    }

    static function main() {
        flash.Lib.current.addEventListener(flash.events.Event.ENTER_FRAME, function(_) {
            if (next == cases) return;
            final c = next++;
            line("case " + c);
            run(c);
        });
    }
}
