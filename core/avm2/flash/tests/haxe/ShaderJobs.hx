// ShaderJob over kernels the test writes (ShaderKernels, generated): the
// outputs of ByteArray and Vector targets traced as numbers, and the
// failures of each kind traced with their error.
import flash.display.BitmapData;
import flash.display.Shader;
import flash.display.ShaderJob;
import flash.utils.ByteArray;
import flash.utils.Endian;

class ShaderJobs {
    static function out(s:String) flash.Lib.trace(s);

    static function shader(bytes:Array<Int>):Shader {
        var b = new ByteArray();
        for (x in bytes)
            b.writeByte(x);
        return new Shader(b);
    }

    static function numbers(n:Int):flash.Vector<Float> {
        var v = new flash.Vector<Float>();
        for (i in 0...n)
            v.push(i * 0.25);
        return v;
    }

    static function attempt(name:String, f:Void->Void) {
        try {
            f();
            out(name + ": ok");
        } catch (e:flash.errors.Error) {
            out(name + ": " + Type.getClassName(Type.getClass(e)) + " " + e.errorID + " " + e.message);
        }
    }

    static function listed(v:flash.Vector<Float>):String {
        var parts = [];
        for (x in v)
            parts.push(Std.string(x));
        return parts.join(" ");
    }

    static function main() {
        var scale = shader(ShaderKernels.scale);
        var data:Dynamic = scale.data;
        data.src.input = numbers(16);
        data.src.width = 2;
        data.src.height = 2;
        data.factor.value = [1.5];
        var v = new flash.Vector<Float>();
        attempt("scale to vector", function() new ShaderJob(scale, v, 2, 2).start(true));
        out("vector " + v.length + ": " + listed(v));
        var floats = new ByteArray();
        floats.endian = Endian.LITTLE_ENDIAN;
        for (i in 0...16)
            floats.writeFloat(15 - i);
        data.src.input = floats;
        var b = new ByteArray();
        b.writeByte(99);
        for (i in 0...70)
            b.writeByte(7);
        b.position = 3;
        attempt("scale to bytes", function() new ShaderJob(scale, b, 2, 2).start(true));
        out("position " + b.position);
        b.endian = Endian.LITTLE_ENDIAN;
        b.position = 0;
        var got = [];
        for (i in 0...16)
            got.push(b.readFloat());
        out("bytes " + b.length + ": " + got.join(" ") + " then " + b.readUnsignedByte());

        var coord = shader(ShaderKernels.coord);
        var c = new flash.Vector<Float>();
        attempt("coord to vector", function() new ShaderJob(coord, c, 3, 2).start(true));
        out("coord " + c.length + ": " + listed(c));

        data.src.input = numbers(15);
        attempt("short vector input", function() new ShaderJob(scale, new flash.Vector<Float>(), 2, 2).start(true));
        data.src.width = 65536;
        data.src.height = 65536;
        data.src.input = numbers(16);
        attempt("65536 x 65536 input", function() new ShaderJob(scale, new flash.Vector<Float>(), 2, 2).start(true));
        data.src.width = 2;
        data.src.height = 2;
        attempt("two channels into a bitmap", function() new ShaderJob(coord, new BitmapData(2, 2), 2, 2).start(true));
        attempt("no shader", function() new ShaderJob(null, new flash.Vector<Float>(), 2, 2).start(true));
        attempt("no target", function() new ShaderJob(scale, null, 2, 2).start(true));
        attempt("plain object target", function() new ShaderJob(scale, {}, 2, 2).start(true));
        data.factor.value = ["x"];
        attempt("string parameter value", function() new ShaderJob(scale, new flash.Vector<Float>(), 2, 2).start(true));
        data.factor.value = [1.5];
        var input = data.src;
        data.src = {};
        attempt("input of another class", function() new ShaderJob(scale, new flash.Vector<Float>(), 2, 2).start(true));
        untyped __delete__(data, "src");
        attempt("missing input", function() new ShaderJob(scale, new flash.Vector<Float>(), 2, 2).start(true));
        data.src = input;
        untyped __delete__(data, "factor");
        attempt("missing parameter", function() new ShaderJob(scale, new flash.Vector<Float>(), 2, 2).start(true));
        out("done");
    }
}
