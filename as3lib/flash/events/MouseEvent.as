package flash.events {
public class MouseEvent extends Event {
    public static const CLICK:String = "click";
    public static const DOUBLE_CLICK:String = "doubleClick";
    public static const MOUSE_DOWN:String = "mouseDown";
    public static const MOUSE_MOVE:String = "mouseMove";
    public static const MOUSE_OUT:String = "mouseOut";
    public static const MOUSE_OVER:String = "mouseOver";
    public static const MOUSE_UP:String = "mouseUp";
    public static const MOUSE_WHEEL:String = "mouseWheel";
    public static const ROLL_OUT:String = "rollOut";
    public static const ROLL_OVER:String = "rollOver";
    public function MouseEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
        super(type, bubbles, cancelable);
    }
    public native function get localX():Number;
    public native function get localY():Number;
    public native function get stageX():Number;
    public native function get stageY():Number;
    public native function get altKey():Boolean;
    public native function get ctrlKey():Boolean;
    public native function get shiftKey():Boolean;
    public native function get buttonDown():Boolean;
    public native function get delta():int;
    public native function updateAfterEvent():void;
}
}
