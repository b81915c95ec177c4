// Containers, properties and their errors through the player's display list.
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.Sprite;

class DisplayApi {
    static function out(s:String) {
        flash.Lib.trace(s);
    }

    static function attempt(what:String, f:Void->Void) {
        try {
            f();
            out(what + ": ok");
        } catch (e:flash.errors.Error) {
            var n:String = e.name;
            var m:String = e.message;
            out(what + ": " + n + " " + m);
        }
    }

    static function yes(b:Bool):String {
        return b ? "true" : "false";
    }

    static function names(c:Sprite):String {
        var s = [];
        for (i in 0...c.numChildren) s.push(c.getChildAt(i).name);
        return s.join(",");
    }

    static function main() {
        var root = flash.Lib.current;
        var box = new Sprite();
        var a = new Sprite();
        a.name = "a";
        var b = new Shape();
        b.name = "b";
        var c = new MovieClip();
        c.name = "c";
        root.addChild(box);
        box.addChild(a);
        box.addChild(b);
        box.addChildAt(c, 0);
        out("children " + names(box) + " parent " + yes(a.parent == box) + " stage " + yes(a.stage == root.stage));
        box.setChildIndex(c, 2);
        box.swapChildrenAt(0, 1);
        out("moved " + names(box) + " index " + box.getChildIndex(a) + " byName " + box.getChildByName("c").name);
        attempt("addChild(self)", function() box.addChild(box));
        attempt("addChild(parent)", function() a.addChild(box));
        attempt("addChild(stage)", function() box.addChild(root.stage));
        attempt("addChildAt(4)", function() box.addChildAt(new Sprite(), 4));
        attempt("removeChild(stranger)", function() box.removeChild(new Sprite()));
        attempt("getChildAt(-1)", function() box.getChildAt(-1));
        var dyn:Dynamic = box;
        attempt("removeChildren(2,1)", function() dyn.removeChildren(2, 1));
        var da:Dynamic = a;
        attempt("blendMode Normal", function() da.blendMode = "Normal");
        attempt("tabIndex -2", function() a.tabIndex = -2);
        attempt("stage.x", function() root.stage.x = 5);
        var ds:Dynamic = root.stage;
        attempt("scaleMode", function() ds.scaleMode = "no scale");
        a.x = 0.07;
        a.alpha = 200;
        a.rotation = 270;
        out("x " + a.x + " alpha " + a.alpha + " rotation " + a.rotation);
        var p = a.localToGlobal(new flash.geom.Point(10, 5));
        out("global " + p.x + "," + p.y);
        root.stage.frameRate = 30;
        root.stage.frameRate = Math.NaN;
        out("frameRate " + root.stage.frameRate);
        dyn.removeChildren();
        out("left " + box.numChildren + " a.parent " + (a.parent == null ? "null" : "set"));
        out("clip frames " + root.totalFrames + " current " + root.currentFrame + " scenes " + root.scenes.length
            + " scene frames " + root.currentScene.numFrames);
    }
}
