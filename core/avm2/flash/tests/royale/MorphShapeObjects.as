package {
import flash.display.DisplayObject;
import flash.display.MorphShape;
import flash.display.Sprite;
import flash.events.Event;
import flash.utils.getQualifiedClassName;
// Run inside a movie whose first frame places a morph shape at depth 1.
public class MorphShapeObjects extends Sprite {
    public function MorphShapeObjects() {
        addEventListener(Event.ENTER_FRAME, report);
    }
    private function report(e:Event):void {
        removeEventListener(Event.ENTER_FRAME, report);
        var child:DisplayObject = numChildren > 0 ? getChildAt(0) : null;
        trace("children " + numChildren + " class " + getQualifiedClassName(child) + " is MorphShape " +
              (child is MorphShape) + " width " + (child ? child.width : -1));
        try {
            new MorphShape();
            trace("constructed");
        } catch (err:Error) {
            trace("construct threw " + err.errorID);
        }
    }
}
}
