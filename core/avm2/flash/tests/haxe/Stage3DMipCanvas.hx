// Starling's mip chain: one canvas of the first lower level's size holds each
// level in its top-left corner, the rest of it green, and is uploaded whole
// at every level of an 8 x 8 texture (level 0 red, then blue, yellow,
// magenta). Quads of 8, 4, 2 and 1 pixels sample it with mipnearest, each at
// one level; the back buffer, copied with drawToBitmapData, is traced at each.
import Stage3DScenes.Program;
import flash.display.BitmapData;
import flash.geom.Rectangle;

class Stage3DMipCanvas {
    static var c:Dynamic;

    static function attempt(name:String, f:Void->Void) {
        try {
            f();
            flash.Lib.trace(name + ": ok");
        } catch (e:flash.errors.Error) {
            flash.Lib.trace(name + ": " + e.errorID);
        }
    }

    // A quad of `size` back buffer pixels whose top-left corner is at pixel (x, 0).
    static function quad(x:Int, size:Int):Dynamic {
        var l = -1 + x / 32, r = -1 + (x + size) / 32, t = 1.0, b = 1 - size / 32;
        var v:Dynamic = c.createVertexBuffer(4, 6);
        v.uploadFromVector(flash.Vector.ofArray([l, t, 0.5, 1, 0, 0, r, t, 0.5, 1, 1, 0, r, b, 0.5, 1, 1, 1, l, b, 0.5, 1, 0, 1]), 0, 4);
        return v;
    }

    static function run() {
        c.configureBackBuffer(64, 64, 0, false);
        var texture:Dynamic = c.createTexture(8, 8, "bgra", false);
        texture.uploadFromBitmapData(new BitmapData(8, 8, true, 0xffff0000));
        var canvas = new BitmapData(4, 4, true, 0);
        var colours:Array<UInt> = [0xff0000ff, 0xffffff00, 0xffff00ff];
        for (level in 1...4) {
            canvas.fillRect(canvas.rect, 0xff00ff00);
            canvas.fillRect(new Rectangle(0, 0, 8 >> level, 8 >> level), colours[level - 1]);
            attempt("upload level " + level, function() texture.uploadFromBitmapData(canvas, level));
        }
        var program:Dynamic = c.createProgram();
        program.upload(Program.agal(false, [[0, 3, 0, 0, 0, -1], [0, 4, 0, 0, 1, -1]]),
            Program.agal(true, [[0x28, 2, 0, 4, 0, 0], [0, 3, 0, 2, 0, -1]]));
        var indices:Dynamic = c.createIndexBuffer(6);
        indices.uploadFromVector(flash.Vector.ofArray(([0, 1, 2, 0, 2, 3] : Array<UInt>)), 0, 6);
        c.setCulling("none");
        c.setDepthTest(false, "always");
        c.setProgram(program);
        c.setTextureAt(0, texture);
        c.setSamplerStateAt(0, "clamp", "nearest", "mipnearest");
        c.clear(0, 0, 0, 1);
        var at = [[0, 8], [16, 4], [32, 2], [48, 1]];
        for (q in at) {
            var v = quad(q[0], q[1]);
            c.setVertexBufferAt(0, v, 0, "float4");
            c.setVertexBufferAt(1, v, 4, "float2");
            c.drawTriangles(indices);
        }
        var bd = new BitmapData(64, 64, true, 0);
        c.drawToBitmapData(bd);
        for (i in 0...at.length)
            flash.Lib.trace("level " + i + ": " + StringTools.hex(bd.getPixel32(at[i][0] + (at[i][1] >> 1), at[i][1] >> 1), 8));
        c.present();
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
