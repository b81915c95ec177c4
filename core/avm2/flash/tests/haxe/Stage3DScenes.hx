// Stage3D scenes drawn on the GPU, one a frame, each traced as it is
// presented: a flat triangle, a textured quad, render to texture, scissor,
// culling, depth and stencil tests, a blend and a cube texture sampled in
// two directions. The first scene's back
// buffer is also copied with drawToBitmapData and traced pixel by pixel.
import flash.display.BitmapData;
import flash.events.Event;
import flash.geom.Rectangle;
import flash.utils.ByteArray;
import flash.utils.Endian;

class Program {
    public static function agal(fragment:Bool, ops:Array<Array<Int>>):ByteArray {
        var b = new ByteArray();
        b.endian = Endian.LITTLE_ENDIAN;
        b.writeByte(0xa0);
        b.writeUnsignedInt(1);
        b.writeByte(0xa1);
        b.writeByte(fragment ? 1 : 0);
        // [opcode, dest type, dest reg, source type, source reg, sampler reg or -1, cube (1) or 2D (0)]
        for (o in ops) {
            b.writeUnsignedInt(o[0]);
            b.writeShort(o[2]);
            b.writeByte(0xf);
            b.writeByte(o[1]);
            b.writeShort(o[4]);
            b.writeByte(0);
            b.writeByte(0xe4);
            b.writeByte(o[3]);
            b.writeByte(0);
            b.writeByte(0);
            b.writeByte(0);
            if (o[5] >= 0) {
                b.writeShort(o[5]);
                b.writeByte(0);
                b.writeByte(0);
                b.writeByte(5);
                b.writeByte(o.length > 6 ? o[6] << 4 : 0); // the dimension
                b.writeByte(0);
                b.writeByte(0); // clamp, no mip levels, nearest
            } else {
                for (i in 0...8)
                    b.writeByte(0);
            }
        }
        return b;
    }
}

class Stage3DScenes {
    static var c:Dynamic;
    static var scene = 0;
    static var flat:Dynamic;
    static var textured:Dynamic;
    static var quad:Dynamic;
    static var quadIndices:Dynamic;
    static var tri:Dynamic;
    static var triIndices:Dynamic;
    static var checker:Dynamic;
    static var target:Dynamic;
    static var cube:Dynamic;
    static var sampledCube:Dynamic;

    // Per vertex: x, y, z, w, u, v.
    static function buffer(v:Array<Float>):Dynamic {
        var b:Dynamic = c.createVertexBuffer(Std.int(v.length / 6), 6);
        b.uploadFromVector(flash.Vector.ofArray(v), 0, Std.int(v.length / 6));
        return b;
    }

    static function indices(i:Array<Int>):Dynamic {
        var b:Dynamic = c.createIndexBuffer(i.length);
        var v = new flash.Vector<UInt>();
        for (x in i)
            v.push(x);
        b.uploadFromVector(v, 0, i.length);
        return b;
    }

    static function colour(r:Float, g:Float, b:Float, a:Float) {
        c.setProgramConstantsFromVector("fragment", 0, flash.Vector.ofArray([r, g, b, a]));
    }

    static function draw(vb:Dynamic, ib:Dynamic, program:Dynamic) {
        c.setVertexBufferAt(0, vb, 0, "float4");
        c.setVertexBufferAt(1, vb, 4, "float2");
        c.setProgram(program);
        c.drawTriangles(ib);
    }

    static function setUp() {
        var vertex = Program.agal(false, [[0, 3, 0, 0, 0, -1], [0, 4, 0, 0, 1, -1]]);
        flat = c.createProgram();
        flat.upload(vertex, Program.agal(true, [[0, 3, 0, 1, 0, -1]]));
        textured = c.createProgram();
        textured.upload(vertex, Program.agal(true, [[0x28, 2, 0, 4, 0, 0], [0, 3, 0, 2, 0, -1]]));
        // A square from -0.5 to 0.5 and a triangle pointing up, clockwise on screen.
        quad = buffer([-0.5, 0.5, 0.5, 1, 0, 0, 0.5, 0.5, 0.5, 1, 1, 0, 0.5, -0.5, 0.5, 1, 1, 1, -0.5, -0.5, 0.5, 1, 0, 1]);
        quadIndices = indices([0, 1, 2, 0, 2, 3]);
        tri = buffer([0, 0.5, 0.2, 1, 0, 0, 0.5, -0.5, 0.2, 1, 0, 0, -0.5, -0.5, 0.2, 1, 0, 0]);
        triIndices = indices([0, 1, 2]);
        var pixels = new BitmapData(4, 4, false, 0xffffff);
        for (y in 0...4)
            for (x in 0...4)
                pixels.setPixel(x, y, [0xff0000, 0x00ff00, 0x0000ff, 0xffff00][(x + y * 2) % 4]);
        checker = c.createTexture(4, 4, "bgra", false);
        checker.uploadFromBitmapData(pixels);
        target = c.createTexture(64, 64, "bgra", true);
        // Each side of the cube one colour; the direction is fragment constant 1.
        cube = c.createCubeTexture(4, "bgra", false);
        var sides = [0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0xff00ff, 0x00ffff];
        for (side in 0...6)
            cube.uploadFromBitmapData(new BitmapData(4, 4, false, sides[side]), side);
        sampledCube = c.createProgram();
        sampledCube.upload(vertex, Program.agal(true, [[0x28, 2, 0, 1, 1, 0, 1], [0, 3, 0, 2, 0, -1]]));
    }

    static function drawScene(n:Int) {
        c.configureBackBuffer(64, 64, 0, true);
        c.setScissorRectangle(null);
        c.setCulling("none");
        c.setDepthTest(true, "always");
        c.setStencilActions("frontAndBack", "always", "keep", "keep", "keep");
        c.setBlendFactors("one", "zero");
        c.setColorMask(true, true, true, true);
        c.clear(0, 0, 1, 1);
        var name = "";
        switch (n) {
            case 0:
                name = "triangle";
                colour(1, 0, 0, 1);
                draw(tri, triIndices, flat);
            case 1:
                name = "textured quad";
                c.setTextureAt(0, checker);
                draw(quad, quadIndices, textured);
                c.setTextureAt(0, null);
            case 2:
                name = "render to texture";
                c.setRenderToTexture(target, false);
                c.clear(0, 1, 0, 1);
                colour(1, 0, 0, 1);
                draw(tri, triIndices, flat);
                c.setRenderToBackBuffer();
                c.clear(0, 0, 1, 1);
                c.setTextureAt(0, target);
                var full = buffer([-1, 1, 0.5, 1, 0, 0, 1, 1, 0.5, 1, 1, 0, 1, -1, 0.5, 1, 1, 1, -1, -1, 0.5, 1, 0, 1]);
                draw(full, quadIndices, textured);
                c.setTextureAt(0, null);
            case 3:
                name = "scissor";
                c.setScissorRectangle(new Rectangle(8, 8, 24, 16));
                colour(1, 0, 0, 1);
                var full = buffer([-1, 1, 0.5, 1, 0, 0, 1, 1, 0.5, 1, 1, 0, 1, -1, 0.5, 1, 1, 1, -1, -1, 0.5, 1, 0, 1]);
                draw(full, quadIndices, flat);
            case 4:
                name = "culling";
                c.setCulling("back");
                colour(1, 0, 0, 1);
                // The same triangle wound the other way, moved right: culled.
                var back = buffer([0.6, 0.5, 0.2, 1, 0, 0, 0.1, -0.5, 0.2, 1, 0, 0, 1.0, -0.5, 0.2, 1, 0, 0]);
                var left = buffer([-0.6, 0.5, 0.2, 1, 0, 0, -0.1, -0.5, 0.2, 1, 0, 0, -1.0, -0.5, 0.2, 1, 0, 0]);
                draw(back, triIndices, flat);
                draw(left, triIndices, flat);
            case 5:
                name = "depth";
                c.setDepthTest(true, "less");
                colour(1, 0, 0, 1);
                draw(tri, triIndices, flat); // z 0.2
                colour(0, 1, 0, 1);
                draw(quad, quadIndices, flat); // z 0.5: behind the triangle
            case 6:
                name = "stencil";
                c.setStencilReferenceValue(1);
                c.setStencilActions("frontAndBack", "always", "set", "keep", "keep");
                c.setColorMask(false, false, false, false);
                draw(tri, triIndices, flat);
                c.setColorMask(true, true, true, true);
                c.setStencilActions("frontAndBack", "equal", "keep", "keep", "keep");
                colour(1, 1, 0, 1);
                draw(quad, quadIndices, flat);
            case 7:
                name = "blend";
                c.clear(1, 1, 1, 1);
                c.setBlendFactors("one", "oneMinusSourceAlpha");
                colour(0.5, 0, 0, 0.5);
                draw(quad, quadIndices, flat);
            case 8:
                name = "cube texture";
                c.setTextureAt(0, cube);
                // The left half looks along +x (side 0), the right half along -z (side 5).
                var left = buffer([-1, 1, 0.5, 1, 0, 0, 0, 1, 0.5, 1, 0, 0, 0, -1, 0.5, 1, 0, 0, -1, -1, 0.5, 1, 0, 0]);
                var right = buffer([0, 1, 0.5, 1, 0, 0, 1, 1, 0.5, 1, 0, 0, 1, -1, 0.5, 1, 0, 0, 0, -1, 0.5, 1, 0, 0]);
                c.setProgramConstantsFromVector("fragment", 1, flash.Vector.ofArray([1.0, 0.1, 0.2, 0]));
                draw(left, quadIndices, sampledCube);
                c.setProgramConstantsFromVector("fragment", 1, flash.Vector.ofArray([0.1, 0.2, -1.0, 0]));
                draw(right, quadIndices, sampledCube);
                c.setTextureAt(0, null);
        }
        if (n == 0) {
            // The back buffer as drawToBitmapData copies it, pixel by pixel.
            var bd = new BitmapData(64, 64, false, 0x808080);
            c.drawToBitmapData(bd);
            var hex = new StringBuf();
            for (y in 0...64)
                for (x in 0...64)
                    hex.add(StringTools.hex(bd.getPixel32(x, y), 8));
            flash.Lib.trace("copy " + hex.toString());
        }
        c.present();
        flash.Lib.trace("scene " + n + " " + name);
    }

    static function main() {
        var s:Dynamic = flash.Lib.current.stage.stage3Ds[0];
        s.addEventListener("context3DCreate", function(_) {
            c = s.context3D;
            setUp();
            drawScene(scene++);
            flash.Lib.current.addEventListener("enterFrame", function(_) if (scene < 9) drawScene(scene++));
        });
        s.addEventListener("error", function(e) flash.Lib.trace("error " + e.text));
        s.requestContext3D();
    }
}
