package {
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.DisplayObjectContainer;
import flash.display.Sprite;
import flash.geom.Rectangle;
import flash.text.engine.TabStop;
import flash.text.engine.TextBlock;
import natives.IPlaced;

// The library's natives seen with their declared result types: an interface
// met by inherited getters, an override of one, and typed receivers whose
// members the compiler binds from those types.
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
