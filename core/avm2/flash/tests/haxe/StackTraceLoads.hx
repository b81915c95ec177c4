// A movie that loads the movie named by the `child` define, then says
// whether its own code gets stack traces and catches a thrown String (haxe's
// wrapper reads the stack trace: with none it fails with #1009).
import flash.errors.Error;

class StackTraceLoads {
    static function main() {
        final child = haxe.macro.Compiler.getDefine("child");
        if (child != null) {
            final l = new flash.display.Loader();
            // The child is this same program: in a domain of its own, so
            // that its classes are its own.
            l.load(new flash.net.URLRequest(child),
                new flash.system.LoaderContext(false, new flash.system.ApplicationDomain()));
            flash.Lib.current.addChild(l);
        }
        final name = haxe.macro.Compiler.getDefine("me");
        flash.Lib.trace(name + " stack trace null " + (new Error("probe").getStackTrace() == null));
        try throw "x" catch (e:String) flash.Lib.trace(name + " caught " + e);
    }
}
