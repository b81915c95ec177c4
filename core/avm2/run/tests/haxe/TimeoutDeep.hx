// The time limit met in a loop five calls deep: the first overrun is caught
// by a handler around the outermost call, the second ends the run from the
// same depth.
class TimeoutDeep {
    static var i = 0;

    static function spin(n:Int):Int {
        if (n > 0)
            return spin(n - 1) + 1;
        while (i >= 0)
            i = (i + 1) & 0xffffff;
        return i;
    }

    static function main() {
        try {
            spin(5);
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("caught " + e.errorID);
        }
        flash.Lib.trace("again " + spin(5));
    }
}
