package flash.events {
public class TextEvent extends Event {
    public static const LINK:String = "link";
    public static const TEXT_INPUT:String = "textInput";
    public function TextEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
        super(type, bubbles, cancelable);
    }
    public native function get text():String;
}
}
