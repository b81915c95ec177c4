// The time limit met inside a sort whose comparator is a decision on its
// numbers, run without entering the loop: its calls count towards the limit
// as full calls do, so the first overrun is caught around the sort and the
// second ends the run.
class TimeoutSort {
    static function main() {
        var a:Array<Float> = [for (i in 0...1000) (i * 7919) % 1009 + i / 1000];
        // Doubled by a native: the loop that makes the array counts little,
        // and so does the sort's copy of it beside its comparisons.
        for (i in 0...5)
            a = a.concat(a);
        var up = function(x:Float, y:Float) return x < y ? -1 : (x > y ? 1 : 0);
        try {
            a.sort(up);
            flash.Lib.trace("sorted");
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("caught " + e.errorID);
        }
        a.sort(up);
        flash.Lib.trace("sorted again");
    }
}
