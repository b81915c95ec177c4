// The Stage3D fuzz target's driver: its input arrives as the "ops"
// parameter (hex); once the context is made, each step calls one Context3D
// or resource member with indices, sizes, names and byte arrays taken from
// the bytes. Errors are caught: only the player's own faults end a run.
import flash.display.BitmapData;
import flash.events.Event;
import flash.geom.Matrix3D;
import flash.geom.Rectangle;
import flash.utils.ByteArray;
import flash.utils.Endian;

class Stage3DFuzz {
    static var bytes:Array<Int> = [];
    static var at = 0;

    static function byte():Int return at < bytes.length ? bytes[at++] : 0;

    static function int32():Int return byte() | byte() << 8 | byte() << 16 | byte() << 24;

    static var INTS:Array<Int> = [0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 27, 28, 64, 65, 124, 127, 128, 255, 256, 65535, 65536,
        2147483647, -2147483648];

    static function int():Int {
        var b = byte();
        if (b < 200) return INTS[b % INTS.length];
        return int32();
    }

    static function small():Int return byte() % 40;

    static var NAMES:Array<String> = ["vertex", "fragment", "float1", "float2", "float3", "float4", "bytes4", "none",
        "back", "front", "frontAndBack", "always", "less", "never", "one", "zero", "sourceAlpha",
        "oneMinusSourceAlpha", "keep", "set", "invert", "clamp", "repeat", "linear", "nearest", "anisotropic4x",
        "mipnone", "miplinear", "bgra", "bgraPacked4444", "compressed", "rgbaHalfFloat", "Vertex", "", null];

    static function name():String return NAMES[byte() % NAMES.length];

    static function numbers():flash.Vector<Float> {
        var v = new flash.Vector<Float>();
        for (i in 0...small() * 2)
            v.push(int() / 3);
        return v;
    }

    static function data():ByteArray {
        if (byte() < 8) return null;
        var b = new ByteArray();
        b.endian = Endian.LITTLE_ENDIAN;
        for (i in 0...small() * 3)
            b.writeByte(byte());
        return b;
    }

    static function agal():ByteArray {
        if (byte() < 8) return null;
        var b = new ByteArray();
        b.endian = Endian.LITTLE_ENDIAN;
        b.writeByte(0xa0);
        b.writeUnsignedInt(byte() < 240 ? 1 : byte());
        b.writeByte(0xa1);
        b.writeByte(byte() & 1);
        for (i in 0...small() % 4)
            for (k in 0...24)
                b.writeByte(k < 4 ? (k == 0 ? byte() % 0x2a : 0) : byte());
        return b;
    }

    static var c:Dynamic;
    static var resources:Array<Dynamic> = [];

    static function resource():Dynamic return resources.length == 0 || byte() < 16 ? null : resources[byte() % resources.length];

    // drawToBitmapData is left out: the recording context draws nothing
    // offscreen, which ends the script with an uncatchable error by design.
    static function step() {
        var r:Dynamic = resource();
        switch (byte() % 30) {
            case 0: c.configureBackBuffer(int(), int(), small() % 5, byte() < 128);
            case 1: c.clear(int() / 255, 0, 1, 1, 1, int(), int());
            case 2: resources.push(c.createIndexBuffer(int()));
            case 3: resources.push(c.createVertexBuffer(int(), int()));
            case 4: resources.push(c.createProgram());
            case 5: resources.push(c.createTexture(small(), small(), name(), byte() < 128, byte() < 240 ? 0 : 1));
            case 6: resources.push(c.createCubeTexture(small(), name(), byte() < 128));
            case 7: resources.push(c.createRectangleTexture(small(), small(), name(), false));
            case 8: c.setProgramConstantsFromVector(name(), int(), numbers(), byte() < 128 ? -1 : int());
            case 9: c.setProgramConstantsFromByteArray(name(), int(), int(), data(), int());
            case 10: c.setProgramConstantsFromMatrix(name(), int(), new Matrix3D(), byte() < 128);
            case 11: c.setTextureAt(int(), r);
            case 12: c.setSamplerStateAt(int(), name(), name(), name());
            case 13: c.setVertexBufferAt(int(), r, int(), name());
            case 14: c.setProgram(r);
            case 15: c.drawTriangles(r, int(), int());
            case 16: c.setScissorRectangle(byte() < 64 ? null : new Rectangle(int(), int(), int(), int()));
            case 17: c.setRenderToTexture(r, byte() < 128, int(), int(), int());
            case 18: c.setRenderToBackBuffer();
            case 19: c.setStencilActions(name(), name(), name(), name(), name());
            case 20: c.setBlendFactors(name(), name());
            case 21: c.setCulling(name());
            case 22: c.present();
            case 23: r.uploadFromVector(numbers(), int(), int());
            case 24: r.uploadFromByteArray(data(), int(), int(), int());
            case 25: r.uploadFromBitmapData(new BitmapData(small() + 1, small() + 1), int());
            case 26: r.upload(agal(), agal());
            case 27:
                var v = new flash.Vector<UInt>();
                for (i in 0...small())
                    v.push(int());
                r.uploadFromVector(v, int(), int());
            case 28: c.setStencilReferenceValue(int(), int(), int());
            case _: c.setDepthTest(byte() < 128, name());
        }
    }

    static function onCreate(_:Event) {
        c = flash.Lib.current.stage.stage3Ds[0].context3D;
        var steps = 0;
        while (at < bytes.length) {
            try {
                step();
            } catch (e:Dynamic) {
                #if fuzz_trace
                flash.Lib.trace("caught " + e);
                #end
            }
            steps++;
        }
        flash.Lib.trace("steps " + steps);
    }

    static function main() {
        var hex:String = flash.Lib.current.loaderInfo.parameters.ops;
        if (hex != null) {
            var i = 0;
            while (i + 1 < hex.length) {
                bytes.push(Std.parseInt("0x" + hex.substr(i, 2)));
                i += 2;
            }
        }
        var s:Dynamic = flash.Lib.current.stage.stage3Ds[0];
        s.addEventListener("context3DCreate", onCreate);
        s.requestContext3D();
    }
}
