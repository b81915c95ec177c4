package flash.text {
import flash.display.DisplayObject;
public final class StaticText extends DisplayObject {
    public function StaticText() {
        super();
    }
    public native function get text():String;
}
}
