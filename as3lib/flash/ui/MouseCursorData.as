package flash.ui {
import flash.display.BitmapData;
import flash.geom.Point;
// What a registered cursor looks like; the player keeps only its name.
public final class MouseCursorData {
    public var data:Vector.<BitmapData>;
    public var frameRate:Number = 0;
    public var hotSpot:Point = new Point(0, 0);
}
}
