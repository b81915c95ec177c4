// A blend shader over a kernel the test writes (ShaderKernels.swap_layer,
// generated: the layer with red and blue swapped) on the right one of two
// sprites alike, and the setter's refusals.
import flash.display.Shader;
import flash.display.Sprite;
import flash.utils.ByteArray;

class BlendShaders {
    static function out(s:String) flash.Lib.trace(s);

    static function box(x:Float):Sprite {
        var s = new Sprite();
        s.graphics.beginFill(0xC8283C);
        s.graphics.drawRect(0, 0, 32, 32);
        s.x = x;
        flash.Lib.current.addChild(s);
        return s;
    }

    static function refused(what:String, s:Sprite, shader:Shader) {
        try {
            s.blendShader = shader;
            out(what + ": taken, mode " + s.blendMode);
        } catch (e:flash.errors.Error) {
            out(what + ": " + e.name + " " + e.errorID + " " + e.message + ", mode " + s.blendMode);
        }
    }

    static function main() {
        var b = new ByteArray();
        for (x in ShaderKernels.swap_layer)
            b.writeByte(x);
        var blend = new Shader(b);
        var left = box(0);
        var right = box(32);
        right.blendShader = blend;
        out("mode " + right.blendMode);
        refused("null", left, null);
        refused("no data", left, new Shader());
    }
}
