// A lit, textured cube turning a little each frame, drawn from index and
// vertex buffers through a Matrix3D perspective with a depth test into a
// render target, which a quad then shows on the back buffer. The texture is
// 256 x 256 with its nine mip levels, each one colour, sampled with
// mipnearest and repeat. On the fourth frame the back buffer is copied with
// drawToBitmapData and traced with the matrices it was drawn with.
import flash.display.BitmapData;
import flash.display3D.Context3D;
import flash.display3D.Context3DCompareMode;
import flash.display3D.Context3DProgramType;
import flash.display3D.Context3DTextureFormat;
import flash.display3D.Context3DTriangleFace;
import flash.display3D.Context3DVertexBufferFormat;
import flash.display3D.IndexBuffer3D;
import flash.display3D.Program3D;
import flash.display3D.VertexBuffer3D;
import flash.display3D.textures.Texture;
import flash.events.Event;
import flash.geom.Matrix3D;
import flash.geom.Vector3D;
import flash.utils.ByteArray;
import flash.utils.Endian;

class CubeAgal {
    var b:ByteArray;

    public function new(fragment:Bool) {
        b = new ByteArray();
        b.endian = Endian.LITTLE_ENDIAN;
        b.writeByte(0xa0);
        b.writeUnsignedInt(1);
        b.writeByte(0xa1);
        b.writeByte(fragment ? 1 : 0);
    }

    // Register types: 0 attribute, 1 constant, 2 temporary, 3 output, 4 varying.
    public function op(code:Int, destType:Int, dest:Int, mask:Int, type1:Int, reg1:Int, ?type2:Int, ?reg2:Int):CubeAgal {
        b.writeUnsignedInt(code);
        b.writeShort(dest);
        b.writeByte(mask);
        b.writeByte(destType);
        source(type1, reg1);
        if (type2 == null) {
            for (i in 0...8)
                b.writeByte(0);
        } else {
            source(type2, reg2);
        }
        return this;
    }

    // tex dest, varying, sampler <2d, wrap, filter, mip filter>.
    public function tex(dest:Int, varying:Int, sampler:Int, wrap:Int, filter:Int, mip:Int):CubeAgal {
        b.writeUnsignedInt(0x28);
        b.writeShort(dest);
        b.writeByte(0xf);
        b.writeByte(2);
        source(4, varying);
        b.writeShort(sampler);
        b.writeByte(0);
        b.writeByte(0);
        b.writeByte(5);
        b.writeByte(0);
        b.writeByte(wrap << 4);
        b.writeByte(mip | (filter << 4));
        return this;
    }

    function source(type:Int, reg:Int) {
        b.writeShort(reg);
        b.writeByte(0);
        b.writeByte(0xe4);
        b.writeByte(type);
        b.writeByte(0);
        b.writeByte(0);
        b.writeByte(0);
    }

    public function bytes():ByteArray
        return b;
}

class Stage3DCube {
    static inline var SIDE = 128;
    public static var LEVELS = [
        0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0xff00ff, 0x00ffff, 0xff8000, 0x8000ff, 0xffffff
    ];

    static var c:Context3D;
    static var lit:Program3D;
    static var shown:Program3D;
    static var cube:VertexBuffer3D;
    static var cubeIndices:IndexBuffer3D;
    static var quad:VertexBuffer3D;
    static var quadIndices:IndexBuffer3D;
    static var texture:Texture;
    static var target:Texture;
    static var frame = 0;

    static function setUp() {
        c.configureBackBuffer(SIDE, SIDE, 0, true);
        // Per vertex: position, normal, texture coordinate. Each face spans
        // 1, 2 or 3 repeats of the texture.
        var faces:Array<Array<Float>> = [
            [0, 0, 1, 1, 0, 0, 0, 1, 0], [0, 0, -1, -1, 0, 0, 0, 1, 0], [1, 0, 0, 0, 0, -1, 0, 1, 0],
            [-1, 0, 0, 0, 0, 1, 0, 1, 0], [0, 1, 0, 1, 0, 0, 0, 0, -1], [0, -1, 0, 1, 0, 0, 0, 0, 1]
        ];
        var v = new flash.Vector<Float>();
        var idx = new flash.Vector<UInt>();
        for (f in 0...6) {
            var n = faces[f];
            var span = 1 + f % 3;
            for (k in 0...4) {
                var su = (k == 1 || k == 2) ? 1.0 : -1.0;
                var sv = (k >= 2) ? 1.0 : -1.0;
                for (a in 0...3)
                    v.push(n[a] + su * n[3 + a] + sv * n[6 + a]);
                for (a in 0...3)
                    v.push(n[a]);
                v.push((su + 1) / 2 * span);
                v.push((sv + 1) / 2 * span);
            }
            for (k in [0, 1, 2, 0, 2, 3])
                idx.push(f * 4 + k);
        }
        cube = c.createVertexBuffer(24, 8);
        cube.uploadFromVector(v, 0, 24);
        cubeIndices = c.createIndexBuffer(36);
        cubeIndices.uploadFromVector(idx, 0, 36);

        quad = c.createVertexBuffer(4, 4);
        quad.uploadFromVector(flash.Vector.ofArray([-1.0, 1, 0, 0, 1, 1, 1, 0, 1, -1, 1, 1, -1, -1, 0, 1]), 0, 4);
        quadIndices = c.createIndexBuffer(6);
        var q = new flash.Vector<UInt>();
        for (k in [0, 1, 2, 0, 2, 3])
            q.push(k);
        quadIndices.uploadFromVector(q, 0, 6);

        // m44 op, va0, vc0; mov vt0, vc8; m33 vt0.xyz, va1, vc4; mov v0, vt0; mov v1, va2
        var vertex = new CubeAgal(false).op(0x18, 3, 0, 0xf, 0, 0, 1, 0).op(0, 2, 0, 0xf, 1, 8)
            .op(0x17, 2, 0, 0x7, 0, 1, 1, 4).op(0, 4, 0, 0xf, 2, 0).op(0, 4, 1, 0xf, 0, 2);
        // tex ft0, v1, fs0 <repeat, linear, mipnearest>; dp3 ft1, v0, fc0; sat ft1, ft1;
        // mul ft1, ft1, fc2; add ft1, ft1, fc1; mul oc, ft0, ft1
        var fragment = new CubeAgal(true).tex(0, 1, 0, 1, 1, 1).op(0x12, 2, 1, 0xf, 4, 0, 1, 0).op(0x16, 2, 1, 0xf, 2, 1)
            .op(0x03, 2, 1, 0xf, 2, 1, 1, 2).op(0x01, 2, 1, 0xf, 2, 1, 1, 1).op(0x03, 3, 0, 0xf, 2, 0, 2, 1);
        lit = c.createProgram();
        lit.upload(vertex.bytes(), fragment.bytes());
        // mov op, va0; mov v0, va1 / tex ft0, v0, fs0 <clamp, nearest, mipnone>; mov oc, ft0
        shown = c.createProgram();
        shown.upload(new CubeAgal(false).op(0, 3, 0, 0xf, 0, 0).op(0, 4, 0, 0xf, 0, 1).bytes(),
            new CubeAgal(true).tex(0, 0, 0, 0, 0, 0).op(0, 3, 0, 0xf, 2, 0).bytes());

        texture = c.createTexture(256, 256, Context3DTextureFormat.BGRA, false);
        for (level in 0...9) {
            var side = 256 >> level;
            texture.uploadFromBitmapData(new BitmapData(side, side, false, LEVELS[level]), level);
        }
        target = c.createTexture(SIDE, SIDE, Context3DTextureFormat.BGRA, true);
    }

    static function matrices(n:Int):Array<Matrix3D> {
        var model = new Matrix3D();
        model.appendRotation(25 + n * 9, Vector3D.Y_AXIS);
        model.appendRotation(20 + n * 4, Vector3D.X_AXIS);
        var mvp = model.clone();
        mvp.appendTranslation(0, 0, 4.5);
        // Perspective: 60 degrees across, clip depth 0 at 1 to 1 at 10.
        var f = 1 / Math.tan(Math.PI / 6), near = 1.0, far = 10.0;
        var projection = new Matrix3D(flash.Vector.ofArray([
            f, 0, 0, 0,
            0, f, 0, 0,
            0, 0, far / (far - near), 1,
            0, 0, -near * far / (far - near), 0
        ]));
        mvp.append(projection);
        return [model, mvp];
    }

    static function drawFrame() {
        var m = matrices(frame);
        c.setRenderToTexture(target, true);
        c.clear(0.1, 0.1, 0.15, 1);
        c.setDepthTest(true, Context3DCompareMode.LESS);
        c.setCulling(Context3DTriangleFace.NONE);
        c.setProgram(lit);
        c.setProgramConstantsFromMatrix(Context3DProgramType.VERTEX, 0, m[1], true);
        c.setProgramConstantsFromMatrix(Context3DProgramType.VERTEX, 4, m[0], true);
        c.setProgramConstantsFromVector(Context3DProgramType.VERTEX, 8, flash.Vector.ofArray([0.0, 0, 0, 0]));
        // The light's direction (normalised), the ambient, the diffuse mask.
        var l = new Vector3D(0.4, 0.6, -0.7);
        l.normalize();
        c.setProgramConstantsFromVector(Context3DProgramType.FRAGMENT, 0,
            flash.Vector.ofArray([l.x, l.y, l.z, 0, 0.3, 0.3, 0.3, 1, 0.7, 0.7, 0.7, 0]));
        c.setVertexBufferAt(0, cube, 0, Context3DVertexBufferFormat.FLOAT_3);
        c.setVertexBufferAt(1, cube, 3, Context3DVertexBufferFormat.FLOAT_3);
        c.setVertexBufferAt(2, cube, 6, Context3DVertexBufferFormat.FLOAT_2);
        c.setTextureAt(0, texture);
        c.drawTriangles(cubeIndices);
        c.setVertexBufferAt(2, null);
        c.setRenderToBackBuffer();
        c.clear(0, 0, 0, 1);
        c.setDepthTest(false, Context3DCompareMode.ALWAYS);
        c.setProgram(shown);
        c.setVertexBufferAt(0, quad, 0, Context3DVertexBufferFormat.FLOAT_2);
        c.setVertexBufferAt(1, quad, 2, Context3DVertexBufferFormat.FLOAT_2);
        c.setTextureAt(0, target);
        c.drawTriangles(quadIndices);
        c.setTextureAt(0, null);
        if (frame == 3) {
            var bd = new BitmapData(SIDE, SIDE, false, 0);
            c.drawToBitmapData(bd);
            flash.Lib.trace("light " + [l.x, l.y, l.z].join(" "));
            flash.Lib.trace("model " + m[0].rawData.join(" "));
            flash.Lib.trace("mvp " + m[1].rawData.join(" "));
            var hex = new StringBuf();
            for (y in 0...SIDE)
                for (x in 0...SIDE)
                    hex.add(StringTools.hex(bd.getPixel(x, y), 6));
            flash.Lib.trace("pixels " + hex.toString());
        }
        c.present();
        frame++;
    }

    static function main() {
        var s = flash.Lib.current.stage.stage3Ds[0];
        s.addEventListener(Event.CONTEXT3D_CREATE, function(_) {
            c = s.context3D;
            setUp();
            drawFrame();
            flash.Lib.current.addEventListener(Event.ENTER_FRAME, function(_) if (frame < 5) drawFrame());
        });
        s.addEventListener("error", function(e) flash.Lib.trace("error " + e.text));
        s.requestContext3D();
    }
}
