// Unbounded recursion inside a try: the handler sees the stack overflow.
// "deep" asks for more than 100 calls only: how many fit in the native stack
// depends on the build's frame sizes.
class StackOverflow {
    static var depth = 0;

    static function down(n:Int):Int {
        depth = n;
        return down(n + 1) + 1;
    }

    static function main() {
        try {
            down(0);
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("caught " + e.errorID + " " + e.message + " deep " + (depth > 100 ? "yes" : "no"));
        }
        flash.Lib.trace("after");
    }
}
