package {
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.DisplayObjectContainer;
import flash.display.Sprite;
import flash.geom.Matrix3D;
import flash.geom.Rectangle;
import flash.media.StageVideo;
import flash.text.engine.SpaceJustifier;
import flash.text.engine.TabStop;
import flash.text.engine.TextBlock;
import natives.IPlaced;

// The library's natives seen with their declared result types: an interface
// met by inherited getters, an override of one, and typed receivers whose
// members the compiler binds from those types; a Transform subclass
// overriding the matrix3D setter as framework code declares it; a justifier's
// word spacings, set by name as text layout code sets them; the stage's
// video planes, which video players read before falling back to Video.
public class NativeSignatures extends Sprite implements IPlaced {
    public function NativeSignatures() {
        var placed:IPlaced = this;
        trace("interface stage " + (placed.stage == stage) + " parent " + (placed.parent == parent) +
              " loaderInfo " + (placed.loaderInfo == loaderInfo));
        trace("loaded " + (loaderInfo.bytesLoaded == loaderInfo.bytesTotal) + " url " +
              (loaderInfo.url.substr(-4) == ".swf") + " stage " + stage.stageWidth + "x" + stage.stageHeight);
        var a:Array = [1, 2];
        a.push(3);
        var s:String = "x,y,z";
        var n:Number = 3.14159;
        trace("push " + a.length + " split " + s.split(",").length + " fixed " + n.toFixed(2) + " upper " +
              s.toUpperCase());
        var planes:Vector.<StageVideo> = stage.stageVideos;
        trace("stage videos " + planes.length + " context " + stage.displayContextInfo);
        var bmp:Bitmap = new Bitmap(new BitmapData(7, 5));
        var box:Rectangle = bmp.getBounds(bmp);
        trace("bitmap " + bmp.width + "x" + bmp.height + " bounds " + box.width + "x" + box.height + " data " +
              bmp.bitmapData.rect.width);
        var block:TextBlock = new TextBlock(null, new <TabStop>[new TabStop("start", 20)]);
        var stops:Vector.<TabStop> = block.tabStops;
        trace("tab stops " + stops.length + " at " + stops[0].position);
        var child:Child = new Child();
        addChild(child);
        trace("override parent " + (child.parent == this) + " asked " + child.asked);
        var moved:Moved = new Moved(child);
        moved.matrix3D = null;
        trace("transform override sets " + moved.sets + " matrix3D " + moved.matrix3D);
        var words:SpaceJustifier = new SpaceJustifier("en", "allButLast", true);
        trace("spacing " + words.minimumSpacing + " " + words.optimumSpacing + " " + words.maximumSpacing);
        var named:Object = words;
        named["maximumSpacing"] = 3;
        named["optimumSpacing"] = 2;
        named["minimumSpacing"] = 1.25;
        var copy:SpaceJustifier = SpaceJustifier(words.clone());
        trace("clone " + copy.minimumSpacing + " " + copy.optimumSpacing + " " + copy.maximumSpacing + " " +
              copy.letterSpacing + " " + copy.lineJustification);
        var refused:Array = [];
        const wrong:Array = [["minimumSpacing", 2.5], ["minimumSpacing", -0.25], ["optimumSpacing", 1],
                             ["optimumSpacing", 4], ["maximumSpacing", 1.5], ["maximumSpacing", NaN]];
        for each (var pair:Array in wrong) {
            try {
                named[pair[0]] = pair[1];
                refused.push("kept");
            } catch (e:ArgumentError) {
                refused.push(e.errorID);
            }
        }
        trace("refused " + refused.join(",") + " left " + words.minimumSpacing + " " + words.optimumSpacing + " " +
              words.maximumSpacing);
    }
}
}

import flash.display.DisplayObjectContainer;
import flash.display.Shape;

class Child extends Shape {
    public var asked:int = 0;

    override public function get parent():DisplayObjectContainer {
        asked++;
        return super.parent;
    }
}

import flash.geom.Matrix3D;
import flash.geom.Transform;

class Moved extends Transform {
    public var sets:int = 0;

    public function Moved(on:Shape) {
        super(on);
    }

    override public function set matrix3D(m:Matrix3D):* {
        sets++;
        super.matrix3D = m;
    }

    override public function get matrix3D():Matrix3D {
        return super.matrix3D;
    }
}
