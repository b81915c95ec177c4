// Stage3D inputs past what a GPU holds, each traced as the movie sees it: a
// texture larger than any device's (a catchable error), programs naming
// varyings past the register file (not drawn, the movie goes on), and
// constants indexed by a float4 attribute, as bone indices are read.
import flash.display.BitmapData;
import flash.utils.ByteArray;
import flash.utils.Endian;

class Stage3DLimits {
    static var c:Dynamic;

    static function header(fragment:Bool):ByteArray {
        var b = new ByteArray();
        b.endian = Endian.LITTLE_ENDIAN;
        b.writeByte(0xa0);
        b.writeUnsignedInt(1);
        b.writeByte(0xa1);
        b.writeByte(fragment ? 1 : 0);
        return b;
    }

    // One token: the opcode, the destination field, and the two source fields as low and high words.
    static function op(b:ByteArray, code:Int, dest:Int, s1Low:Int, s1High:Int, s2Low:Int = 0, s2High:Int = 0) {
        b.writeUnsignedInt(code);
        b.writeUnsignedInt(dest);
        b.writeUnsignedInt(s1Low);
        b.writeUnsignedInt(s1High);
        b.writeUnsignedInt(s2Low);
        b.writeUnsignedInt(s2High);
    }

    // Fields by register type (0 attribute, 1 constant, 2 temporary, 3 output, 4 varying).
    static function dest(type:Int, n:Int):Int
        return n | 0xf << 16 | type << 24;

    static function srcLow(n:Int):Int
        return n | 0xe4 << 24;

    // A vertex program writing varying `written` and a fragment program reading `read`.
    static function varyings(written:Int, read:Int):Dynamic {
        var v = header(false);
        op(v, 0, dest(3, 0), srcLow(0), 0);
        op(v, 0, dest(4, written), srcLow(0), 0);
        var f = header(true);
        op(f, 0, dest(3, 0), srcLow(read), 4);
        var p:Dynamic = c.createProgram();
        p.upload(v, f);
        return p;
    }

    static function centre():String {
        var bd = new BitmapData(64, 64, false, 0x808080);
        c.drawToBitmapData(bd);
        return StringTools.hex(bd.getPixel32(32, 32), 8);
    }

    static function run() {
        try {
            c.createTexture(65536, 65536, "bgra", false);
            flash.Lib.trace("texture made");
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("texture " + e.errorID + " " + e.message);
        }
        c.configureBackBuffer(64, 64, 0, false);
        // Per vertex: x, y, then the index vector (2, 0, 0, 0).
        var vb:Dynamic = c.createVertexBuffer(4, 6);
        vb.uploadFromVector(flash.Vector.ofArray([-1.0, -1, 2, 0, 0, 0, 1, -1, 2, 0, 0, 0, -1, 1, 2, 0, 0, 0, 1, 1, 2, 0, 0, 0]),
            0, 4);
        var ib:Dynamic = c.createIndexBuffer(6);
        var iv = new flash.Vector<UInt>();
        for (i in [0, 1, 2, 2, 1, 3])
            iv.push(i);
        ib.uploadFromVector(iv, 0, 6);
        c.setVertexBufferAt(0, vb, 0, "float2");
        c.setVertexBufferAt(1, vb, 2, "float4");
        c.setVertexBufferAt(2, vb, 2, "float4");
        // vc1 red, vc3 green.
        c.setProgramConstantsFromVector("vertex", 1, flash.Vector.ofArray([1.0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1]));
        for (pair in [[94, 0], [40, 0], [0, 1024]]) {
            c.clear(0, 0, 1, 1);
            c.setProgram(varyings(pair[0], pair[1]));
            c.drawTriangles(ib);
            flash.Lib.trace("v" + pair[0] + " to v" + pair[1] + ": " + centre());
        }
        // mov op, va0; mov vt0, vc[va2.x+1]; mov v0, vt0 -- and the fragment's oc = v0.
        var v = header(false);
        op(v, 0, dest(3, 0), srcLow(0), 0);
        op(v, 0, dest(2, 0), 2 | 1 << 16 | 0xe4 << 24, 1 | 0 << 8 | 0x80000000);
        op(v, 0, dest(4, 0), srcLow(0), 2);
        var f = header(true);
        op(f, 0, dest(3, 0), srcLow(0), 4);
        var bones:Dynamic = c.createProgram();
        bones.upload(v, f);
        c.clear(0, 0, 1, 1);
        c.setProgram(bones);
        c.drawTriangles(ib);
        flash.Lib.trace("vc[va2.x+1]: " + centre());
        c.present();
        flash.Lib.trace("done");
    }

    static function main() {
        var s:Dynamic = flash.Lib.current.stage.stage3Ds[0];
        s.addEventListener("context3DCreate", function(_) {
            c = s.context3D;
            run();
        });
        s.addEventListener("error", function(e) flash.Lib.trace("error " + e.text));
        s.requestContext3D();
    }
}
