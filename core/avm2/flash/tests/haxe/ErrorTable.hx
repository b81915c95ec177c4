// Every failure of the display, drawing, event and support natives as a
// script meets it: each operation's error class, number and message.
import flash.display.BitmapData;
import flash.display.DisplayObject;
import flash.display.Graphics;
import flash.display.LoaderInfo;
import flash.display.Shape;
import flash.display.Sprite;
import flash.display.Stage;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.geom.Rectangle;

class ErrorTable {
    static function out(s:String) flash.Lib.trace(s);

    static function row(what:String, f:Void->Void) {
        try {
            f();
            out(what + ": no error");
        } catch (e:flash.errors.Error) {
            out(what + ": " + e.name + " " + e.errorID + " " + e.message);
        }
    }

    static function make(c:Dynamic) untyped __new__(c);

    static function main() {
        var root = flash.Lib.current;
        var stage:Dynamic = root.stage;
        var box = new Sprite();
        var a = new Sprite();
        box.addChild(a);
        root.addChild(box);
        var da:Dynamic = a;
        var dbox:Dynamic = box;
        var droot:Dynamic = root;

        // Classes scripts cannot construct.
        for (c in ([DisplayObject, flash.display.InteractiveObject, flash.display.DisplayObjectContainer, Graphics,
            Stage, LoaderInfo] : Array<Dynamic>))
            row("new " + Type.getClassName(c), function() make(c));
        row("new Class", function() make(Class));

        // Display objects.
        row("blendMode = null", function() da.blendMode = null);
        row("blendMode = Normal", function() da.blendMode = "Normal");
        var drawn = new Shape();
        drawn.graphics.beginFill(0);
        drawn.graphics.drawRect(0, 0, 10, 10);
        row("scale9Grid beyond the bounds", function() drawn.scale9Grid = new Rectangle(0, 0, 50, 50));
        row("scale9Grid of nothing drawn", function() a.scale9Grid = new Rectangle(1, 1, 2, 2));
        var kid = root.getChildByName("kid");
        row("name of a timeline child", function() kid.name = "x");
        row("metaData = null", function() da.metaData = null);
        row("hitTestObject(null)", function() a.hitTestObject(null));
        row("localToGlobal(null)", function() a.localToGlobal(null));
        row("globalToLocal(null)", function() a.globalToLocal(null));

        // Containers.
        row("addChild(null)", function() box.addChild(null));
        row("addChildAt(child, 5)", function() box.addChildAt(new Sprite(), 5));
        row("addChild(itself)", function() box.addChild(box));
        row("addChild(its parent)", function() a.addChild(box));
        row("addChild(stage)", function() box.addChild(stage));
        row("removeChild(stranger)", function() box.removeChild(new Sprite()));
        row("removeChildAt(3)", function() box.removeChildAt(3));
        row("getChildAt(-1)", function() box.getChildAt(-1));
        row("getChildIndex(stranger)", function() box.getChildIndex(new Sprite()));
        row("getChildIndex(null)", function() box.getChildIndex(null));
        row("contains(null)", function() box.contains(null));
        row("setChildIndex(a, 2)", function() box.setChildIndex(a, 2));
        row("swapChildren(a, null)", function() box.swapChildren(a, null));
        row("swapChildrenAt(0, 4)", function() box.swapChildrenAt(0, 4));
        row("removeChildren(2, 1)", function() dbox.removeChildren(2, 1));
        row("getObjectsUnderPoint(null)", function() box.getObjectsUnderPoint(null));
        var leaving = new Sprite();
        box.addChild(leaving);
        leaving.addEventListener("removed", function(e:Event) row("removeChild while removed", function() box.removeChild(leaving)));
        box.removeChild(leaving);

        // Interactive objects and sprites.
        row("tabIndex = -2", function() a.tabIndex = -2);
        row("soundTransform = null", function() a.soundTransform = null);

        // Drawing.
        var g = a.graphics;
        row("beginGradientFill(conic)", function() g.beginGradientFill(cast "conic", null, null, null));
        row("beginGradientFill(linear, null)", function() g.beginGradientFill(LINEAR, null, [1], [0]));
        row("lineGradientStyle(conic)", function() g.lineGradientStyle(cast "conic", [0], [1], [0]));
        row("beginBitmapFill(null)", function() g.beginBitmapFill(null));
        row("lineBitmapStyle(null)", function() g.lineBitmapStyle(null));
        row("copyFrom(null)", function() g.copyFrom(null));

        // Movie clips.
        row("addFrameScript()", function() droot.addFrameScript());
        row("addFrameScript(0)", function() droot.addFrameScript(0));
        row("gotoAndStop(x, Nowhere)", function() root.gotoAndStop("x", "Nowhere"));
        row("gotoAndStop(x, Intro)", function() root.gotoAndStop("x", "Intro"));
        row("gotoAndStop(gone) in SWF 10", function() root.gotoAndStop("gone"));

        // The stage.
        row("scaleMode = no scale", function() stage.scaleMode = "no scale");
        row("displayState = null", function() stage.displayState = null);
        row("stage.x = 5", function() stage.x = 5);
        row("stage.colorCorrection = null", function() stage.colorCorrection = null);

        // Events.
        var d = new EventDispatcher();
        row("addEventListener(t, null)", function() d.addEventListener("t", null));
        row("removeEventListener(t, null)", function() d.removeEventListener("t", null));
        row("dispatchEvent(null)", function() d.dispatchEvent(null));

        // Memory intrinsics.
        var casi32:Dynamic = untyped __global__["avm2.intrinsics.memory.casi32"];
        row("casi32 at 2", function() casi32(2, 0, 0));
    }
}
