package flash.events {
public class ErrorEvent extends TextEvent {
    public static const ERROR:String = "error";
    public function ErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
        super(type, bubbles, cancelable);
    }
    public native function get errorID():int;
}
}
