// 120 million characters built by appends: haxe's StringBuf (-D buf) or
// s += a 64-character piece; with -D base only the loop runs.
class BenchStringGrow {
    static function main() {
        var n = 120000000;
        var chunk = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
        var i = 0;
        #if base
        var k = 0;
        while (i < n) { k += chunk.length; i += chunk.length; }
        flash.Lib.trace("base " + k);
        #elseif buf
        var b = new StringBuf();
        while (i < n) { b.add(chunk); b.add(i); i += chunk.length + Std.string(i).length; }
        var s = b.toString();
        flash.Lib.trace("buf " + s.length + " " + s.charCodeAt(s.length - 1));
        #else
        var s = "";
        while (i < n) { s += chunk; i += chunk.length; }
        flash.Lib.trace("plus " + s.length + " " + s.charCodeAt(s.length - 1));
        #end
    }
}
