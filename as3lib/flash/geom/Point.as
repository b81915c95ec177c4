package flash.geom {
public class Point {
    public var x:Number;
    public var y:Number;
    public function Point(x:Number = 0, y:Number = 0) {
        this.x = x;
        this.y = y;
    }
    public native function get length():Number;
    public native function add(v:Point):Point;
    public native function subtract(v:Point):Point;
    public native function clone():Point;
    public native function equals(toCompare:Point):Boolean;
    public native function normalize(thickness:Number):void;
    public native function offset(dx:Number, dy:Number):void;
    public native function toString():String;
    public function setTo(xa:Number, ya:Number):void {
        x = xa;
        y = ya;
    }
    public function copyFrom(sourcePoint:Point):void {
        x = sourcePoint.x;
        y = sourcePoint.y;
    }
    public static native function distance(pt1:Point, pt2:Point):Number;
    public static native function interpolate(pt1:Point, pt2:Point, f:Number):Point;
    public static native function polar(len:Number, angle:Number):Point;
}
}
