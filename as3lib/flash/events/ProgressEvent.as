package flash.events {
public class ProgressEvent extends Event {
    public static const PROGRESS:String = "progress";
    public static const SOCKET_DATA:String = "socketData";
    public function ProgressEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false) {
        super(type, bubbles, cancelable);
    }
    public native function get bytesLoaded():Number;
    public native function get bytesTotal():Number;
}
}
