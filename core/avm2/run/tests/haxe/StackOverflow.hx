// Unbounded recursion inside a try: the handler sees the stack overflow.
// "deep" asks for more than 100 calls only: how many fit depends on the
// frames' sizes (on the value stack, and on the native stack for calls that
// do not run in their caller's loop).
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
