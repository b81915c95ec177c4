// Stage3D as a movie uses it: the context request, then the Context3D and
// resource members with their errors, AGAL programs written here token by
// token, and a second request after dispose. Each call's outcome is traced.
import flash.display.BitmapData;
import flash.display.Stage3D;
import flash.display3D.Context3D;
import flash.display3D.IndexBuffer3D;
import flash.display3D.VertexBuffer3D;
import flash.display3D.textures.CubeTexture;
import flash.display3D.textures.RectangleTexture;
import flash.display3D.textures.Texture;
import flash.events.ErrorEvent;
import flash.events.Event;
import flash.geom.Matrix3D;
import flash.geom.Rectangle;
import flash.utils.ByteArray;
import flash.utils.Endian;

// AGAL bytecode: the header, then tokens of opcode, destination and two sources.
class Agal {
    public var bytes:ByteArray;

    public function new(fragment:Bool) {
        bytes = new ByteArray();
        bytes.endian = Endian.LITTLE_ENDIAN;
        bytes.writeByte(0xa0);
        bytes.writeUnsignedInt(1);
        bytes.writeByte(0xa1);
        bytes.writeByte(fragment ? 1 : 0);
    }

    // Register types: 0 attribute, 1 constant, 2 temporary, 3 output, 4 varying, 5 sampler.
    public function op(code:Int, destType:Int, destReg:Int, srcType:Int, srcReg:Int, ?src2Type:Int = 0, ?src2Reg:Int = 0) {
        bytes.writeUnsignedInt(code);
        bytes.writeShort(destReg);
        bytes.writeByte(0xf);
        bytes.writeByte(destType);
        source(srcType, srcReg);
        source(src2Type, src2Reg);
        return this;
    }

    function source(type:Int, reg:Int, ?indirect:Bool = false) {
        bytes.writeShort(reg);
        bytes.writeByte(0);
        bytes.writeByte(0xe4);
        bytes.writeByte(type);
        bytes.writeByte(indirect ? 0 : 0); // index register type: attribute
        bytes.writeByte(0);
        bytes.writeByte(indirect ? 0x80 : 0);
    }

    // mov with the source read indirectly through va0.x.
    public function movIndirect(destType:Int, srcType:Int) {
        bytes.writeUnsignedInt(0);
        bytes.writeShort(0);
        bytes.writeByte(0xf);
        bytes.writeByte(destType);
        source(srcType, 0, true);
        source(0, 0);
        return this;
    }

    public function raw(n:Int) {
        for (i in 0...n)
            bytes.writeByte(0);
        return this;
    }

    // tex: the destination, a source and a 2D sampler (nearest, clamp).
    public function tex(destType:Int, destReg:Int, srcType:Int, srcReg:Int, sampler:Int, filter:Int) {
        bytes.writeUnsignedInt(0x28);
        bytes.writeShort(destReg);
        bytes.writeByte(0xf);
        bytes.writeByte(destType);
        source(srcType, srcReg);
        bytes.writeShort(sampler);
        bytes.writeByte(0);
        bytes.writeByte(0);
        bytes.writeByte(5);
        bytes.writeByte(0);
        bytes.writeByte(0);
        bytes.writeByte(filter << 4);
        return this;
    }
}

class Stage3DCalls {
    static var s3d:Stage3D;
    static var created = 0;

    static function attempt(name:String, f:Void->Void) {
        try {
            f();
            flash.Lib.trace(name + ": ok");
        } catch (e:flash.errors.Error) {
            flash.Lib.trace(name + ": " + Type.getClassName(Type.getClass(e)) + " " + e.errorID + " " + e.message);
        } catch (e:Dynamic) {
            flash.Lib.trace(name + ": " + e);
        }
    }

    static function vector(n:Int):flash.Vector<Float> {
        var v = new flash.Vector<Float>();
        for (i in 0...n)
            v.push(i + 0.5);
        return v;
    }

    static function bytes(n:Int):ByteArray {
        var b = new ByteArray();
        for (i in 0...n)
            b.writeByte(i + 1);
        return b;
    }

    static function validVertex()
        return new Agal(false).op(0, 3, 0, 0, 0).op(0, 4, 0, 0, 1).bytes;

    static function validFragment()
        return new Agal(true).tex(2, 0, 4, 0, 0, 0).op(0, 3, 0, 2, 0).bytes;

    static function onCreate(_:Event) {
        created++;
        var c:Dynamic = s3d.context3D;
        flash.Lib.trace("context3DCreate " + created + ": profile " + c.profile + ", same " + (s3d.context3D == c));
        if (created > 1) return;
        flash.Lib.trace("backBufferWidth " + c.backBufferWidth + " driverInfo " + c.driverInfo);
        attempt("drawToBitmapData before configure", function() c.drawToBitmapData(new BitmapData(4, 4)));
        attempt("configureBackBuffer 31x100", function() c.configureBackBuffer(31, 100, 0));
        attempt("configureBackBuffer 0x0 no depth", function() c.configureBackBuffer(0, 0, 0, false));
        attempt("configureBackBuffer 64x32", function() c.configureBackBuffer(64, 32, 0));
        attempt("drawToBitmapData before clear", function() c.drawToBitmapData(new BitmapData(4, 4)));
        attempt("clear", function() c.clear(0.25, 0.5, 0.75, 1, 1, 0, 0xffffffff));
        attempt("setCulling null", function() c.setCulling(null));
        attempt("setCulling Back", function() c.setCulling("Back"));
        attempt("setCulling back", function() c.setCulling("back"));
        attempt("setDepthTest lessEqual", function() c.setDepthTest(false, "lessEqual"));
        attempt("setBlendFactors null source", function() c.setBlendFactors(null, "bogus"));
        attempt("setBlendFactors bogus destination", function() c.setBlendFactors("one", "bogus"));
        attempt("setBlendFactors", function() c.setBlendFactors("sourceAlpha", "oneMinusSourceAlpha"));
        attempt("setStencilActions bad compare", function() c.setStencilActions("front", "sometimes"));
        attempt("setStencilActions", function() c.setStencilActions("back", "equal", "incrementWrap", "invert", "set"));
        attempt("setStencilReferenceValue", function() c.setStencilReferenceValue(7, 0x1ff, -1));
        attempt("setSamplerStateAt Linear", function() c.setSamplerStateAt(0, "repeat", "Linear", "mipnone"));
        attempt("setSamplerStateAt miplinear", function() c.setSamplerStateAt(1, "repeat", "linear", "miplinear"));
        attempt("setSamplerStateAt sampler 8", function() c.setSamplerStateAt(8, "clamp", "nearest", "mipnone"));
        attempt("setScissorRectangle", function() c.setScissorRectangle(new Rectangle(1.5, 2, 10, 20.25)));
        attempt("setScissorRectangle null", function() c.setScissorRectangle(null));
        attempt("constants vector 2 of 7", function() c.setProgramConstantsFromVector("vertex", 0, vector(7), 2));
        attempt("constants vector all 7", function() c.setProgramConstantsFromVector("vertex", 3, vector(7)));
        attempt("constants vector past registers", function() c.setProgramConstantsFromVector("fragment", 27, vector(8)));
        attempt("constants vector programType", function() c.setProgramConstantsFromVector("Vertex", 0, vector(4)));
        attempt("constants bytes 15", function() c.setProgramConstantsFromByteArray("fragment", 0, 1, bytes(15), 0));
        attempt("constants bytes 16", function() c.setProgramConstantsFromByteArray("fragment", 1, 1, bytes(16), 0));
        var m = new Matrix3D(flash.Vector.ofArray([for (i in 0...16) (i : Float)]));
        attempt("constants matrix transposed", function() c.setProgramConstantsFromMatrix("vertex", 124, m, true));
        attempt("constants matrix past registers", function() c.setProgramConstantsFromMatrix("vertex", 125, m));
        attempt("createIndexBuffer 0", function() c.createIndexBuffer(0));
        attempt("createVertexBuffer 65", function() c.createVertexBuffer(3, 65));
        attempt("createVertexBuffer 0 per vertex", function() c.createVertexBuffer(3, 0));
        var ib:Dynamic = c.createIndexBuffer(6);
        var vb:Dynamic = c.createVertexBuffer(3, 4);
        var indices = new flash.Vector<UInt>();
        for (i in [0, 1, 65537, 2])
            indices.push(i);
        attempt("drawTriangles before upload", function() c.drawTriangles(ib));
        attempt("index upload 4 of 6", function() ib.uploadFromVector(indices, 0, 6));
        attempt("drawTriangles default", function() c.drawTriangles(ib));
        attempt("drawTriangles past end", function() c.drawTriangles(ib, 3, 2));
        attempt("drawTriangles null", function() c.drawTriangles(null));
        attempt("index upload past end", function() ib.uploadFromVector(indices, 4, 4));
        var be = bytes(6);
        be.endian = Endian.BIG_ENDIAN;
        attempt("index bytes 5 for 3", function() ib.uploadFromByteArray(bytes(5), 0, 0, 3));
        attempt("index bytes 6 for 3", function() ib.uploadFromByteArray(be, 0, 1, 3));
        attempt("vertex bytes 47", function() vb.uploadFromByteArray(bytes(47), 0, 0, 3));
        attempt("vertex vector short", function() vb.uploadFromVector(vector(5), 1, 2));
        attempt("vertex vector past end", function() vb.uploadFromVector(vector(12), 1, 3));
        attempt("setVertexBufferAt null format", function() c.setVertexBufferAt(0, vb, 0, null));
        attempt("setVertexBufferAt unbind", function() c.setVertexBufferAt(1, null, 0, "bogus"));
        attempt("setVertexBufferAt float2", function() c.setVertexBufferAt(0, vb, 2, "float2"));
        var p:Dynamic = c.createProgram();
        attempt("setProgram never uploaded", function() c.setProgram(p));
        attempt("upload null vertex", function() p.upload(null, validFragment()));
        attempt("upload empty vertex", function() p.upload(new ByteArray(), validFragment()));
        var badHeader = new ByteArray();
        badHeader.writeByte(0xb0);
        badHeader.writeByte(0);
        attempt("upload bad header", function() p.upload(badHeader, validFragment()));
        attempt("upload bad opcode", function() p.upload(new Agal(false).op(0x77, 3, 0, 0, 0).bytes, validFragment()));
        attempt("upload writes attribute", function() p.upload(new Agal(false).op(0, 0, 0, 1, 0).bytes, validFragment()));
        attempt("upload writes constant", function() p.upload(new Agal(false).op(0, 1, 0, 0, 0).bytes, validFragment()));
        attempt("upload reads output", function() p.upload(validVertex(), new Agal(true).op(0, 3, 0, 3, 0).bytes));
        attempt("upload sampler mismatch",
            function() p.upload(validVertex(), new Agal(true).tex(2, 0, 4, 0, 0, 0).tex(2, 1, 4, 0, 0, 1).op(0, 3, 0, 2, 0).bytes));
        var version3 = new Agal(false).op(0, 3, 0, 0, 0).bytes;
        version3.position = 1;
        version3.writeUnsignedInt(3);
        attempt("upload version 3", function() p.upload(version3, validFragment()));
        var type2 = new Agal(false).op(0, 3, 0, 0, 0).bytes;
        type2.position = 6;
        type2.writeByte(2);
        attempt("upload shader type 2", function() p.upload(type2, validFragment()));
        attempt("upload cut token", function() p.upload(new Agal(false).raw(10).bytes, validFragment()));
        attempt("upload writes sampler", function() p.upload(validVertex(), new Agal(true).op(0, 5, 0, 2, 0).bytes));
        attempt("upload writes depth", function() p.upload(new Agal(false).op(0, 6, 0, 0, 0).bytes, validFragment()));
        attempt("upload reads depth", function() p.upload(new Agal(false).op(0, 3, 0, 6, 0).bytes, validFragment()));
        attempt("upload reads sampler", function() p.upload(validVertex(), new Agal(true).op(0, 3, 0, 5, 0).bytes));
        attempt("upload indirect in fragment", function() p.upload(validVertex(), new Agal(true).movIndirect(3, 1).bytes));
        attempt("upload indirect into temporary", function() p.upload(new Agal(false).movIndirect(3, 2).bytes, validFragment()));
        attempt("upload valid", function() p.upload(validVertex(), validFragment()));
        attempt("setProgram", function() c.setProgram(p));
        attempt("createTexture BGRA", function() c.createTexture(2, 2, "BGRA", false));
        attempt("createTexture bgrPacked565", function() c.createTexture(2, 2, "bgrPacked565", false));
        var t:Dynamic = c.createTexture(2, 1, "bgra", false);
        attempt("texture bytes 7", function() t.uploadFromByteArray(bytes(7), 0));
        attempt("texture bytes 8", function() t.uploadFromByteArray(bytes(9), 1));
        attempt("texture bitmap too wide", function() t.uploadFromBitmapData(new BitmapData(3, 1)));
        attempt("texture bitmap", function() t.uploadFromBitmapData(new BitmapData(1, 1, true, 0xff102030)));
        attempt("texture bitmap miplevel 1", function() t.uploadFromBitmapData(new BitmapData(1, 1), 1));
        // Mip chains are often drawn level by level into one canvas the size of level 1.
        var mipped:Dynamic = c.createTexture(4, 2, "bgra", false);
        var canvas = new BitmapData(2, 1, true, 0xff405060);
        canvas.setPixel32(1, 0, 0xff708090);
        attempt("texture level 2 from a level 1 canvas", function() mipped.uploadFromBitmapData(canvas, 2));
        attempt("texture past its levels", function() mipped.uploadFromBitmapData(canvas, 3));
        attempt("texture bitmap null", function() t.uploadFromBitmapData(null));
        // 32768 x 32768 x 4 bytes is 2^32: the need must not wrap to 0.
        var huge:Dynamic = c.createTexture(32768, 32768, "bgra", false);
        attempt("huge texture bytes", function() huge.uploadFromByteArray(bytes(16), 0));
        attempt("texture past memory", function() c.createTexture(65536, 65536, "bgra", false));
        var packed:Dynamic = c.createTexture(2, 2, "bgraPacked4444", false);
        attempt("packed texture bytes", function() packed.uploadFromByteArray(bytes(16), 0));
        var cube:Dynamic = c.createCubeTexture(2, "bgra", false);
        attempt("cube side 6", function() cube.uploadFromBitmapData(new BitmapData(2, 2), 6));
        attempt("cube side 5", function() cube.uploadFromBitmapData(new BitmapData(2, 2), 5));
        var rect:Dynamic = c.createRectangleTexture(4, 2, "bgra", true);
        attempt("render to cube 6", function() c.setRenderToTexture(cube, false, 0, 6));
        attempt("render to rectangle 1", function() c.setRenderToTexture(rect, false, 0, 1));
        attempt("render to texture 1", function() c.setRenderToTexture(t, false, 0, 1));
        attempt("render to cube 5", function() c.setRenderToTexture(cube, true, 0, 5));
        attempt("render to back buffer", function() c.setRenderToBackBuffer());
        attempt("setTextureAt cube", function() c.setTextureAt(2, cube));
        attempt("setTextureAt 8", function() c.setTextureAt(8, t));
        attempt("setTextureAt -1", function() c.setTextureAt(-1, t));
        attempt("setColorMask", function() c.setColorMask(true, false, true, false));
        attempt("present", function() c.present());
        attempt("clear again", function() c.clear());
        attempt("Context3D new", function() Type.createInstance(Context3D, []));
        c.dispose();
        flash.Lib.trace("after dispose: " + s3d.context3D);
        var again:Dynamic = s3d;
        again.requestContext3D();
        // An uncatchable failure: it ends this listener.
        attempt("compressed bgra", function() t.uploadCompressedTextureFromByteArray(bytes(4), 0));
    }

    static function main() {
        var stage = flash.Lib.current.stage;
        flash.Lib.trace("stage3Ds " + stage.stage3Ds.length);
        s3d = stage.stage3Ds[0];
        var d:Dynamic = s3d;
        attempt("x 8191", function() s3d.x = 8191);
        attempt("x 8191.5", function() s3d.x = 8191.5);
        attempt("x NaN", function() s3d.x = Math.NaN);
        attempt("y -8192", function() s3d.y = -8192);
        flash.Lib.trace("x " + s3d.x + " y " + s3d.y);
        s3d.x = 0;
        s3d.y = 0;
        attempt("matching empty", function() d.requestContext3DMatchingProfiles(new flash.Vector<String>()));
        var odd = new flash.Vector<String>();
        odd.push("standard");
        odd.push("ultra");
        attempt("matching unknown", function() d.requestContext3DMatchingProfiles(odd));
        s3d.addEventListener("context3DCreate", onCreate);
        s3d.addEventListener("error", function(e:ErrorEvent) flash.Lib.trace("error event " + e.type + " " + Type.getClassName(Type.getClass(e)) + " " + e.errorID + " " + e.text));
        var two = new flash.Vector<String>();
        two.push("baseline");
        two.push("standard");
        d.requestContext3DMatchingProfiles(two);
        flash.Lib.trace("right after request: " + s3d.context3D);
    }
}
