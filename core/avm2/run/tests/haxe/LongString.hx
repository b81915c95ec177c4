// A string doubled past the longest a string can be (2^31 - 1 units): the
// add is Error #1000 for the script, the string stays as it was, and the
// movie goes on; the string can still grow within the limit.
class LongString {
    static function main():Void {
        var s = "0123456789abcdef";
        var doublings = 0;
        try {
            while (true) {
                s = s + s;
                doublings++;
            }
        } catch (e:flash.errors.Error) {
            Out.line("caught " + e.errorID + " after " + doublings + " " + s.length);
        }
        var n:Dynamic = 7;
        try {
            s = s + n;
            Out.line("added " + s.length);
        } catch (e:flash.errors.Error) {
            Out.line("caught " + e.errorID + " " + s.length);
        }
        s = null;
        Out.line("after " + ("a" + "b"));
    }
}
