// A loop that never ends: the first overrun of the time limit is caught, the
// second ends the run.
class Timeout {
    static function main() {
        var i = 0;
        try {
            while (true) i++;
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("caught " + e.errorID);
        }
        while (true) i++;
    }
}
