package flash.geom {
import flash.display.DisplayObject;
// The natives reach these fields by position, so their order stays.
public class PerspectiveProjection {
    private var displayObject:DisplayObject = null;
    private var fov:Number = 55;
    private var center:Point;
    public function PerspectiveProjection() {
        center = new Point(250, 250);
    }
    public native function get fieldOfView():Number;
    public native function set fieldOfView(v:Number):void;
    public native function get focalLength():Number;
    public native function set focalLength(v:Number):void;
    public native function get projectionCenter():Point;
    public native function set projectionCenter(v:Point):void;
    public native function toMatrix3D():Matrix3D;
}
}
