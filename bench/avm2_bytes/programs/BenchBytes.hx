// ByteArray's hot members: 10^7 writeInt then readInt, 10^7 writeDouble then
// readDouble, and writeUTFBytes then readUTFBytes of 1 MB of text (16
// times). Each part runs once and writes "part checksum seconds": traced in
// the movie, printed by node from the -js build, where `Buf` is a small
// ByteArray over a DataView, TextEncoder and TextDecoder.
#if js
class Buf {
    var bytes:js.lib.Uint8Array;
    var view:js.lib.DataView;

    public var position:Int = 0;
    public var length:Int = 0;

    static var encoder:Dynamic = js.Syntax.code("new TextEncoder()");
    static var decoder:Dynamic = js.Syntax.code("new TextDecoder()");

    public function new() {
        bytes = new js.lib.Uint8Array(16);
        view = new js.lib.DataView(bytes.buffer);
    }

    inline function room(n:Int):Void {
        var end = position + n;
        if (end > bytes.length) {
            var cap = bytes.length * 2;
            while (cap < end)
                cap *= 2;
            var fresh = new js.lib.Uint8Array(cap);
            fresh.set(bytes);
            bytes = fresh;
            view = new js.lib.DataView(bytes.buffer);
        }
        if (end > length) length = end;
    }

    inline function need(n:Int):Void {
        if (position + n > length) throw "End of file";
    }

    public function writeInt(v:Int):Void {
        room(4);
        view.setInt32(position, v);
        position += 4;
    }

    public function readInt():Int {
        need(4);
        var v = view.getInt32(position);
        position += 4;
        return v;
    }

    public function writeDouble(v:Float):Void {
        room(8);
        view.setFloat64(position, v);
        position += 8;
    }

    public function readDouble():Float {
        need(8);
        var v = view.getFloat64(position);
        position += 8;
        return v;
    }

    public function writeUTFBytes(s:String):Void {
        var b:js.lib.Uint8Array = encoder.encode(s);
        room(b.length);
        bytes.set(b, position);
        position += b.length;
    }

    public function readUTFBytes(n:Int):String {
        need(n);
        var s:String = decoder.decode(bytes.subarray(position, position + n));
        position += n;
        return s;
    }
}
#else
typedef Buf = flash.utils.ByteArray;
#end

class BenchBytes {
    static inline var N = 10000000;

    static function stamp():Float {
        #if js
        return js.Syntax.code("Number(process.hrtime.bigint()) / 1e9");
        #else
        return Date.now().getTime() / 1000;
        #end
    }

    static function time(name:String, f:Void->Float) {
        var t0 = stamp();
        var r = f();
        var t1 = stamp();
        var line = name + " " + r + " " + (t1 - t0);
        #if js
        js.Syntax.code("console.log({0})", line);
        #else
        flash.Lib.trace(line);
        #end
    }

    static function ints():Float {
        var b = new Buf();
        for (i in 0...N)
            b.writeInt(i * 7);
        b.position = 0;
        var sum = 0;
        for (i in 0...N)
            sum = (sum + b.readInt()) | 0;
        return sum;
    }

    static function doubles():Float {
        var b = new Buf();
        for (i in 0...N)
            b.writeDouble(i * 0.5);
        b.position = 0;
        var sum = 0.0;
        for (i in 0...N)
            sum += b.readDouble();
        return sum;
    }

    static function text(bytes:Int):String {
        var parts = [];
        var size = 0;
        var i = 0;
        while (size < bytes) {
            var w = (i % 7 == 0) ? "héllo wörld " : "plain ascii words " + i + " ";
            parts.push(w);
            size += w.length + 1;
            i++;
        }
        return parts.join("");
    }

    static function utf(t:String):Float {
        var total = 0.0;
        for (round in 0...16) {
            var b = new Buf();
            b.writeUTFBytes(t);
            var n = b.position;
            b.position = 0;
            total += b.readUTFBytes(n).length;
        }
        return total;
    }

    static function main() {
        var t = text(1 << 20);
        time("int", ints);
        time("double", doubles);
        time("utf_bytes", function() return utf(t));
    }
}
