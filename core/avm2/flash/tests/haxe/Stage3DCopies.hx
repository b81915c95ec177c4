// drawToBitmapData's copies of the back buffer, traced as getPixel32 reads:
// after a clear alone, after a second clear, twice in a row, after a draw,
// into bitmaps smaller and larger than the back buffer, right after present
// (an error), after a clear and a draw that follow present, and of clears
// with half alpha (into transparent destinations). The other destinations
// start as 0x40302010 so that a pixel the copy did not reach shows.
import Stage3DScenes.Program;
import flash.display.BitmapData;

class Stage3DCopies {
    static var c:Dynamic;
    static var flat:Dynamic;
    static var tri:Dynamic;
    static var triIndices:Dynamic;

    static function copy(name:String, w:Int, h:Int, points:Array<Array<Int>>, fill:UInt = 0x40302010):BitmapData {
        var bd = new BitmapData(w, h, true, fill);
        c.drawToBitmapData(bd);
        show(name, bd, points);
        return bd;
    }

    static function show(name:String, bd:BitmapData, points:Array<Array<Int>>) {
        var out = name + ":";
        for (p in points)
            out += " " + StringTools.hex(bd.getPixel32(p[0], p[1]), 8);
        flash.Lib.trace(out);
    }

    // A red triangle over the middle of the back buffer.
    static function drawTriangle() {
        c.setProgramConstantsFromVector("fragment", 0, flash.Vector.ofArray([1.0, 0, 0, 1]));
        c.setVertexBufferAt(0, tri, 0, "float4");
        c.setVertexBufferAt(1, tri, 4, "float2");
        c.setProgram(flat);
        c.drawTriangles(triIndices);
    }

    static function run() {
        var vertex = Program.agal(false, [[0, 3, 0, 0, 0, -1], [0, 4, 0, 0, 1, -1]]);
        flat = c.createProgram();
        flat.upload(vertex, Program.agal(true, [[0, 3, 0, 1, 0, -1]]));
        tri = c.createVertexBuffer(3, 6);
        tri.uploadFromVector(flash.Vector.ofArray([0, 0.5, 0.2, 1, 0, 0, 0.5, -0.5, 0.2, 1, 0, 0, -0.5, -0.5, 0.2, 1, 0, 0]), 0, 3);
        triIndices = c.createIndexBuffer(3);
        triIndices.uploadFromVector(flash.Vector.ofArray(([0, 1, 2] : Array<UInt>)), 0, 3);
        c.configureBackBuffer(64, 64, 0, true);
        c.setCulling("none");
        c.setDepthTest(true, "always");
        c.setBlendFactors("one", "zero");
        var corners = [[0, 0], [63, 0], [0, 63], [63, 63], [32, 40]];
        c.clear(0, 0, 1, 1);
        var first = copy("clear only", 64, 64, corners);
        var second = copy("copied twice", 64, 64, corners);
        flash.Lib.trace("copies equal: " + (first.compare(second) == 0));
        c.clear(0, 1, 0, 1);
        copy("cleared again", 64, 64, corners);
        drawTriangle();
        copy("clear and draw", 64, 64, corners);
        // The back buffer at the destination's top-left corner, unscaled.
        copy("smaller", 32, 16, [[0, 0], [31, 15]]);
        copy("larger", 100, 80, [[0, 0], [63, 63], [32, 40], [64, 0], [99, 79], [0, 64]]);
        c.present();
        try {
            copy("after present", 64, 64, corners);
        } catch (e:flash.errors.Error) {
            flash.Lib.trace("after present: " + e.errorID);
        }
        c.clear(1, 1, 0, 1);
        drawTriangle();
        copy("draw after present", 64, 64, corners);
        c.clear(1, 0, 0, 0.5);
        copy("half alpha red", 64, 64, [[0, 0]], 0);
        c.clear(0.5, 0, 0.25, 0.5);
        copy("half alpha dim", 64, 64, [[0, 0]], 0);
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
