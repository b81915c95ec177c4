package flash.events {
public class StageOrientationEvent extends Event {
    public static const ORIENTATION_CHANGE:String = "orientationChange";
    public static const ORIENTATION_CHANGING:String = "orientationChanging";
    public function StageOrientationEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, beforeOrientation:String = null, afterOrientation:String = null) {
        super(type, bubbles, cancelable);
        this._beforeOrientation = beforeOrientation;
        this._afterOrientation = afterOrientation;
    }
    private var _beforeOrientation:String;
    public function get beforeOrientation():String { return this._beforeOrientation; }
    private var _afterOrientation:String;
    public function get afterOrientation():String { return this._afterOrientation; }
    override public function clone():Event {
        return new StageOrientationEvent(this.type, this.bubbles, this.cancelable, this.beforeOrientation, this.afterOrientation);
    }
    override public function toString():String {
        return this.formatToString("StageOrientationEvent", "type", "bubbles", "cancelable", "eventPhase", "beforeOrientation", "afterOrientation");
    }
}
}
