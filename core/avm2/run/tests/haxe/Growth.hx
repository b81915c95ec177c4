// A Vector grown past the memory the process may have: each failure is
// Error #1000 for the script, which goes on. Run under an address-space
// limit by the test.
class Growth {
    static function main():Void {
        var big = new flash.Vector<Int>();
        try {
            big.length = 1 << 25;
            Out.line("resized " + big.length);
        } catch (e:flash.errors.Error) {
            Out.line("resize " + e.errorID + " " + big.length);
        }
        var v = new flash.Vector<Int>();
        v.length = 1 << 23;
        try {
            v.push(1);
            Out.line("pushed " + v.length);
        } catch (e:flash.errors.Error) {
            Out.line("push " + e.errorID + " " + v.length);
        }
        try {
            v[v.length] = 1;
            Out.line("stored " + v.length);
        } catch (e:flash.errors.Error) {
            Out.line("store " + e.errorID + " " + v.length);
        }
        var small = new flash.Vector<Int>();
        small.push(2);
        Out.line("after " + small.length + " " + small[0]);
    }
}
