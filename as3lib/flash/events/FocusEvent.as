package flash.events {
import flash.display.InteractiveObject;
public class FocusEvent extends Event {
    public static const FOCUS_IN:String = "focusIn";
    public static const FOCUS_OUT:String = "focusOut";
    public static const KEY_FOCUS_CHANGE:String = "keyFocusChange";
    public static const MOUSE_FOCUS_CHANGE:String = "mouseFocusChange";
    public var relatedObject:InteractiveObject;
    public var shiftKey:Boolean;
    public var keyCode:uint;
    public var direction:String;
    public var isRelatedObjectInaccessible:Boolean;
    public function FocusEvent(type:String, bubbles:Boolean = true, cancelable:Boolean = false,
                               relatedObject:InteractiveObject = null, shiftKey:Boolean = false,
                               keyCode:uint = 0, direction:String = "none") {
        super(type, bubbles, cancelable);
        this.relatedObject = relatedObject;
        this.shiftKey = shiftKey;
        this.keyCode = keyCode;
        this.direction = direction;
    }
    override public function clone():Event {
        return new FocusEvent(this.type, this.bubbles, this.cancelable, this.relatedObject, this.shiftKey,
                              this.keyCode, this.direction);
    }
    override public function toString():String {
        return this.formatToString("FocusEvent", "type", "bubbles", "cancelable", "eventPhase", "relatedObject",
                                   "shiftKey", "keyCode");
    }
}
}
