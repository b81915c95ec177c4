// Per frame: 100,000 setProgramConstantsFromVector calls of 4 registers and
// one uploadFromVector of 100,000 floats. Built for JavaScript, the same
// frames fill Float32Arrays from the same Numbers (one array of 16 per call,
// one of 100,000 per frame) and time themselves.
class BenchStage3D {
    public static inline var CALLS = 100000;
    public static inline var FLOATS = 100000;
    public static inline var FRAMES = 5;

    static var consts:Array<Float> = [for (i in 0...16) i * 0.25];
    static var data:Array<Float> = [for (i in 0...FLOATS) i * 0.5];

    #if js
    static var sink = 0.0;

    static function frame() {
        for (i in 0...CALLS) {
            var a = new js.lib.Float32Array(16);
            for (k in 0...16)
                a[k] = consts[k];
            sink += a[3];
        }
        var b = new js.lib.Float32Array(FLOATS);
        for (k in 0...FLOATS)
            b[k] = data[k];
        sink += b[7];
    }

    static function main() {
        var best = 1e9;
        for (f in 0...FRAMES) {
            var t0 = haxe.Timer.stamp();
            frame();
            best = Math.min(best, haxe.Timer.stamp() - t0);
        }
        js.Syntax.code("console.log({0})", "frame " + best + " " + sink);
    }
    #else
    static var c:flash.display3D.Context3D;
    static var vb:flash.display3D.VertexBuffer3D;
    static var vconsts:flash.Vector<Float>;
    static var vdata:flash.Vector<Float>;

    static function frame(_) {
        #if !base
        for (i in 0...CALLS)
            c.setProgramConstantsFromVector(flash.display3D.Context3DProgramType.VERTEX, 0, vconsts, 4);
        vb.uploadFromVector(vdata, 0, Std.int(FLOATS / 4));
        #end
    }

    static function main() {
        vconsts = flash.Vector.ofArray(consts);
        vdata = flash.Vector.ofArray(data);
        var s = flash.Lib.current.stage.stage3Ds[0];
        s.addEventListener("context3DCreate", function(_) {
            c = s.context3D;
            vb = c.createVertexBuffer(Std.int(FLOATS / 4), 4);
            flash.Lib.current.addEventListener("enterFrame", frame);
            flash.Lib.trace("ready");
        });
        s.requestContext3D();
    }
    #end
}
