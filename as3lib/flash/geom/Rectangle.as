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
    public function get left():Number { return x; }
    public function set left(value:Number):void { width += x - value; x = value; }
    public function get right():Number { return x + width; }
    public function set right(value:Number):void { width = value - x; }
    public function get top():Number { return y; }
    public function set top(value:Number):void { height += y - value; y = value; }
    public function get bottom():Number { return y + height; }
    public function set bottom(value:Number):void { height = value - y; }
    public function get topLeft():Point { return new Point(x, y); }
    public function set topLeft(value:Point):void {
        width += x - value.x;
        height += y - value.y;
        x = value.x;
        y = value.y;
    }
    public function get bottomRight():Point { return new Point(x + width, y + height); }
    public function set bottomRight(value:Point):void {
        width = value.x - x;
        height = value.y - y;
    }
    public function get size():Point { return new Point(width, height); }
    public function set size(value:Point):void {
        width = value.x;
        height = value.y;
    }
    public function clone():Rectangle { return new Rectangle(x, y, width, height); }
    public function isEmpty():Boolean { return !(width > 0) || !(height > 0); }
    public function setEmpty():void {
        x = 0;
        y = 0;
        width = 0;
        height = 0;
    }
    public function setTo(xa:Number, ya:Number, widtha:Number, heighta:Number):void {
        x = xa;
        y = ya;
        width = widtha;
        height = heighta;
    }
    public function copyFrom(sourceRect:Rectangle):void {
        x = sourceRect.x;
        y = sourceRect.y;
        width = sourceRect.width;
        height = sourceRect.height;
    }
    public function inflate(dx:Number, dy:Number):void {
        x -= dx;
        width += 2 * dx;
        y -= dy;
        height += 2 * dy;
    }
    public function inflatePoint(point:Point):void { inflate(point.x, point.y); }
    public function offset(dx:Number, dy:Number):void {
        x += dx;
        y += dy;
    }
    public function offsetPoint(point:Point):void { offset(point.x, point.y); }
    public function contains(x:Number, y:Number):Boolean {
        return x >= this.x && x < this.x + width && y >= this.y && y < this.y + height;
    }
    public function containsPoint(point:Point):Boolean { return contains(point.x, point.y); }
    public function containsRect(rect:Rectangle):Boolean {
        var r:Number = rect.x + rect.width, b:Number = rect.y + rect.height;
        var right:Number = x + width, bottom:Number = y + height;
        return rect.x >= x && rect.x < right && rect.y >= y && rect.y < bottom && r > x && r <= right && b > y &&
               b <= bottom;
    }
    public function intersection(toIntersect:Rectangle):Rectangle {
        var out:Rectangle = new Rectangle();
        if (isEmpty() || toIntersect.isEmpty()) return out;
        out.x = Math.max(x, toIntersect.x);
        out.y = Math.max(y, toIntersect.y);
        out.width = Math.min(x + width, toIntersect.x + toIntersect.width) - out.x;
        out.height = Math.min(y + height, toIntersect.y + toIntersect.height) - out.y;
        if (out.width <= 0 || out.height <= 0) out.setEmpty();
        return out;
    }
    public function intersects(toIntersect:Rectangle):Boolean { return !intersection(toIntersect).isEmpty(); }
    public function union(toUnion:Rectangle):Rectangle {
        if (isEmpty()) return toUnion.clone();
        if (toUnion.isEmpty()) return clone();
        var out:Rectangle = new Rectangle();
        out.x = Math.min(x, toUnion.x);
        out.y = Math.min(y, toUnion.y);
        out.width = Math.max(x + width, toUnion.x + toUnion.width) - out.x;
        out.height = Math.max(y + height, toUnion.y + toUnion.height) - out.y;
        return out;
    }
    public function equals(toCompare:Rectangle):Boolean {
        return toCompare != null && toCompare.x == x && toCompare.y == y && toCompare.width == width &&
               toCompare.height == height;
    }
    public function toString():String {
        return "(x=" + x + ", y=" + y + ", w=" + width + ", h=" + height + ")";
    }
}
}
