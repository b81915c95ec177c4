package flash.events {
public class KeyboardEvent extends Event {
    public static const KEY_DOWN:String = "keyDown";
    public static const KEY_UP:String = "keyUp";
    public function KeyboardEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
        super(type, bubbles, cancelable);
    }
    public native function get charCode():uint;
    public native function get keyCode():uint;
    public native function get keyLocation():uint;
    public native function get altKey():Boolean;
    public native function get ctrlKey():Boolean;
    public native function get shiftKey():Boolean;
}
}
