// drawPath, drawTriangles, drawGraphicsData and the graphics data classes as
// a script sees them: the failure table, the classes' defaults and setters,
// and what lands in a drawing (read back through a fresh Shape's size).
import flash.display.GraphicsBitmapFill;
import flash.display.GraphicsEndFill;
import flash.display.GraphicsGradientFill;
import flash.display.GraphicsPath;
import flash.display.GraphicsSolidFill;
import flash.display.GraphicsStroke;
import flash.display.GraphicsTrianglePath;
import flash.display.IGraphicsData;
import flash.display.Shape;

class OwnData implements IGraphicsData {
    public function new() {}
}

class GraphicsDataRules {
    static function say(s:String) flash.Lib.trace(s);

    static function attempt(label:String, f:Void->Void) {
        try {
            f();
            say(label + " ok");
        } catch (e:flash.errors.Error) {
            var m:String = e.message;
            say(label + " " + e.errorID + " " + m);
        }
    }

    static function iv(a:Array<Int>):flash.Vector<Int> {
        var v = new flash.Vector<Int>();
        for (x in a) v.push(x);
        return v;
    }

    static function fv(a:Array<Float>):flash.Vector<Float> {
        var v = new flash.Vector<Float>();
        for (x in a) v.push(x);
        return v;
    }

    static function gv(a:Array<IGraphicsData>):flash.Vector<IGraphicsData> {
        var v = new flash.Vector<IGraphicsData>();
        for (x in a) v.push(x);
        return v;
    }

    // A shape drawn by `f` with a fill on, and the size of what it drew.
    static function size(label:String, f:flash.display.Graphics->Void) {
        var s = new Shape();
        s.graphics.beginFill(0xFF0000);
        try {
            f(s.graphics);
        } catch (e:flash.errors.Error) {
            say(label + " threw " + e.errorID);
        }
        say(label + " " + s.width + "x" + s.height);
    }

    static function main() {
        var g = new Shape().graphics;
        attempt("path commands", function() g.drawPath(null, fv([0, 0])));
        attempt("path data", function() g.drawPath(iv([1]), null));
        attempt("path winding", function() g.drawPath(iv([1]), fv([0, 0]), cast "bogus"));
        attempt("path odd", function() g.drawPath(iv([1, 2]), fv([0, 0, 100])));
        attempt("path empty odd", function() g.drawPath(iv([]), fv([0])));
        attempt("triangles vertices", function() g.drawTriangles(null));
        attempt("triangles culling", function() g.drawTriangles(fv([0, 0, 1, 0, 0, 1]), null, null, cast "POSITIVE"));
        attempt("triangles five", function() g.drawTriangles(fv([0, 0, 1, 0, 0])));
        attempt("triangles eight", function() g.drawTriangles(fv([0, 0, 1, 0, 0, 1, 1, 1])));
        attempt("triangles four indices", function() g.drawTriangles(fv([0, 0, 1, 0, 0, 1]), iv([0, 1, 2, 0])));
        attempt("data null", function() g.drawGraphicsData(null));
        attempt("data bitmap", function() g.drawGraphicsData(gv([new GraphicsBitmapFill()])));
        attempt("data culling", function() g.drawGraphicsData(gv([new GraphicsTrianglePath(fv([0, 0, 1, 0, 0, 1]), null, null, cast "bogus")])));
        attempt("data null culling", function() g.drawGraphicsData(gv([new GraphicsTrianglePath(null, null, null, null)])));
        attempt("data type", function() g.drawGraphicsData(gv([new GraphicsGradientFill(cast "conic", [0xFF0000])])));
        attempt("data colors first", function() g.drawGraphicsData(gv([new GraphicsGradientFill(cast "conic")])));
        attempt("data own and null", function() g.drawGraphicsData(gv([new OwnData(), null, new GraphicsEndFill()])));
        attempt("data null path", function() g.drawGraphicsData(gv([new GraphicsPath(iv([1, 2]), null)])));

        // The classes' setters and defaults.
        attempt("stroke caps", function() new GraphicsStroke(1, false, cast "normal", cast "bogus"));
        var stroke = new GraphicsStroke();
        say("stroke " + stroke.thickness + " " + stroke.pixelHinting + " " + stroke.scaleMode + " " + stroke.caps + " "
            + stroke.joints + " " + stroke.miterLimit + " " + stroke.fill);
        attempt("stroke null caps", function() stroke.caps = null);
        attempt("stroke joints", function() stroke.joints = cast "sharp");
        attempt("stroke scaleMode", function() stroke.scaleMode = cast "both");
        say("stroke kept " + stroke.caps + " " + stroke.joints + " " + stroke.scaleMode);
        var solid = new GraphicsSolidFill();
        say("solid " + solid.color + " " + solid.alpha);
        var gradient = new GraphicsGradientFill();
        say("gradient " + gradient.type + " " + gradient.spreadMethod + " " + gradient.interpolationMethod + " "
            + gradient.focalPointRatio + " " + gradient.colors + " " + gradient.matrix);
        gradient.type = cast "conic";
        say("gradient type " + gradient.type);
        var bitmap = new GraphicsBitmapFill();
        say("bitmap " + bitmap.bitmapData + " " + bitmap.repeat + " " + bitmap.smooth);
        var triangles = new GraphicsTrianglePath();
        say("triangles " + triangles.culling + " " + triangles.vertices);
        triangles.culling = cast "anything";
        say("triangles culling " + triangles.culling);
        attempt("path winding set", function() new GraphicsPath(null, null, cast "bogus"));
        var path = new GraphicsPath();
        say("path " + path.winding + " " + path.commands + " " + path.data);
        path.moveTo(1, 2);
        path.lineTo(3, 4);
        path.curveTo(5, 6, 7, 8);
        (untyped path).cubicCurveTo(9, 10, 11, 12, 13, 14);
        path.wideMoveTo(15, 16);
        path.wideLineTo(17, 18);
        path.winding = cast "nonZero";
        say("path " + path.winding + " " + path.commands.join(",") + " / " + path.data.join(","));
        g.beginFill(0);
        g.drawRect(0, 0, 10, 10);
        var read:flash.Vector<IGraphicsData> = (untyped g).readGraphicsData();
        say("read " + read.length + " " + read.fixed);

        // What lands in a drawing.
        size("move and lines", function(g) g.drawPath(iv([1, 2, 2]), fv([0, 0, 100, 0, 100, 50])));
        size("last pair unread", function(g) g.drawPath(iv([1, 2]), fv([0, 0, 100, 0, 5, 5])));
        size("stopped at 9", function(g) g.drawPath(iv([1, 9, 2]), fv([0, 0, 100, 100])));
        size("wide move", function(g) {
            g.drawPath(iv([4]), fv([7, 7, 10, 10]));
            g.lineTo(30, 40);
        });
        size("curve short", function(g) g.drawPath(iv([3]), fv([0, 0])));
        size("one triangle", function(g) g.drawTriangles(fv([0, 0, 40, 0, 0, 30])));
        size("first triple", function(g) g.drawTriangles(fv([0, 0, 10, 0, 0, 10]), iv([0, 1, 2, 0, 1, 5])));
        size("negative index", function(g) g.drawTriangles(fv([0, 0, 10, 0, 0, 10]), iv([-1, 1, 2])));
        size("positive culled", function(g) g.drawTriangles(fv([0, 0, 10, 0, 0, 10]), null, null, cast "positive"));
        size("negative drawn", function(g) g.drawTriangles(fv([0, 0, 10, 0, 0, 10]), null, null, cast "negative"));
        size("flat dropped", function(g) g.drawTriangles(fv([0, 0, 10, 0, 20, 0]), null, null, cast "negative"));
        size("data path and triangles", function(g) g.drawGraphicsData(gv([
            new GraphicsSolidFill(0x00FF00),
            new GraphicsPath(iv([1, 2, 2]), fv([0, 0, 60, 0, 60, 20])),
            new GraphicsTrianglePath(fv([0, 0, 10, 0, 0, 70]), iv([0, 1, 2]))
        ])));
        size("data kept before error", function(g) g.drawGraphicsData(gv([
            new GraphicsPath(iv([1, 2, 2]), fv([0, 0, 50, 0, 50, 25])),
            new GraphicsTrianglePath(fv([0, 0, 90, 0, 0, 90]), null, null, cast "bogus")
        ])));
        size("data stroke", function(g) g.drawGraphicsData(gv([
            new GraphicsEndFill(),
            new GraphicsStroke(10, false, cast "normal", cast "none", cast "miter", 3, new GraphicsSolidFill(0xFF0000, 0.5)),
            new GraphicsPath(iv([1, 2]), fv([0, 0, 100, 0]))
        ])));
        size("data stroke removed", function(g) g.drawGraphicsData(gv([
            new GraphicsEndFill(),
            new GraphicsStroke(10),
            new GraphicsStroke(),
            new GraphicsPath(iv([1, 2]), fv([0, 0, 100, 0]))
        ])));
    }
}
