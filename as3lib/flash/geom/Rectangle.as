package flash.geom {
public class Rectangle {
    public var x:Number;
    public var y:Number;
    public var width:Number;
    public var height:Number;
    public function Rectangle(x:Number = 0, y:Number = 0, width:Number = 0, height:Number = 0) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }
    public native function get left():Number;
    public native function get right():Number;
    public native function get top():Number;
    public native function get bottom():Number;
    public native function contains(x:Number, y:Number):Boolean;
    public native function clone():Rectangle;
    public native function intersects(toIntersect:Rectangle):Boolean;
    public native function union(toUnion:Rectangle):Rectangle;
    public native function isEmpty():Boolean;
    public native function setEmpty():void;
    public native function toString():String;
}
}
