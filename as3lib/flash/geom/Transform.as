package flash.geom {
import flash.display.DisplayObject;
import __pennon__.stub_getter;
// Natives read the display object from the first slot.
public class Transform {
    private var displayObject:DisplayObject;
    public function Transform(displayObject:DisplayObject) {
        this.displayObject = displayObject;
    }
    public native function get colorTransform():ColorTransform;
    public native function set colorTransform(v:ColorTransform):void;
    public native function get matrix():Matrix;
    public native function set matrix(v:Matrix):void;
    public native function get concatenatedMatrix():Matrix;
    public native function get pixelBounds():Rectangle;
    public native function get matrix3D():Matrix3D;
    // Declared to return * as the API has it: framework subclasses override
    // it with that signature.
    public native function set matrix3D(v:Matrix3D):*;
    public native function get perspectiveProjection():PerspectiveProjection;
    public native function set perspectiveProjection(v:PerspectiveProjection):void;
    public native function getRelativeMatrix3D(relativeTo:DisplayObject):Matrix3D;
    public function get concatenatedColorTransform():ColorTransform {
        stub_getter("flash.geom.Transform", "concatenatedColorTransform");
        return new ColorTransform();
    }
}
}
