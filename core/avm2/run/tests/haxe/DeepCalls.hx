// Calls deep enough to take several chunks of the interpreter's call
// records: an unbounded recursion meets the stack guard and is caught, then
// bounded ones return through every chunk, and a getter runs after them.
class DeepCalls {
    var depth = 0;
    var reads = 0;

    public function new() {}

    function down(n:Int):Int {
        depth = n;
        return down(n + 1) + 1;
    }

    function sum(n:Int):Int {
        return n == 0 ? 0 : n + sum(n - 1);
    }

    public var count(get, never):Int;

    function get_count():Int {
        reads++;
        return reads * 10;
    }

    static function main() {
        var d = new DeepCalls();
        for (round in 0...3) {
            try {
                d.down(0);
            } catch (e:flash.errors.Error) {
                flash.Lib.trace("caught " + e.errorID + " deep " + (d.depth > 600 ? "yes" : "no"));
            }
            flash.Lib.trace("sum " + d.sum(600) + " " + d.sum(300) + " count " + d.count);
        }
    }
}
