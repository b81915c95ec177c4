// The builtin library's support functions called the way its own classes
// call them: stub reports, warnings, and the memory intrinsics.
import flash.utils.ByteArray;
import flash.utils.Endian;

class Support {
    static function out(s:String) flash.Lib.trace(s);

    static function main() {
        var stubMethod:Dynamic = untyped __global__["__pennon__.stub_method"];
        var stubConstructor:Dynamic = untyped __global__["__pennon__.stub_constructor"];
        var stubGetter:Dynamic = untyped __global__["__pennon__.stub_getter"];
        var logWarn:Dynamic = untyped __global__["__pennon__.log_warn"];
        var casi32:Dynamic = untyped __global__["avm2.intrinsics.memory.casi32"];
        for (i in 0...3)
            stubMethod("flash.net.URLLoader", "load");
        stubConstructor("flash.net.URLStream", "streaming support");
        stubGetter("flash.display.Stage", null);
        logWarn(1, null, "x");
        logWarn();

        var memory = new ByteArray();
        memory.endian = Endian.LITTLE_ENDIAN;
        memory.length = 1024;
        memory.writeInt(7);
        flash.system.ApplicationDomain.currentDomain.domainMemory = memory;
        out("casi32 " + casi32(0, 8, 9) + " " + casi32(0, 7, 9) + " " + casi32(0, 7, 11));
        memory.position = 0;
        out("memory " + memory.readInt());
        for (address in [2, 1024, -4]) {
            try {
                out("casi32 at " + address + " " + casi32(address, 0, 0));
            } catch (e:flash.errors.Error) {
                out("casi32 at " + address + " " + e.errorID + " " + e.message);
            }
        }
        try {
            var c:Dynamic = Class;
            untyped __new__(c);
        } catch (e:flash.errors.Error) {
            out("new Class " + e.errorID + " " + e.message);
        }
    }
}
