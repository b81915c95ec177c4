// Unbounded recursion inside a try: the handler sees the stack overflow.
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
            flash.Lib.trace("caught " + e.errorID + " " + e.message + " deep " + (depth > 1000 ? "yes" : "no"));
        }
        flash.Lib.trace("after");
    }
}
