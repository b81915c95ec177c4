package flash.events {
public class ProgressEvent extends Event {
    public static const PROGRESS:String = "progress";
    public static const SOCKET_DATA:String = "socketData";
    public static const STANDARD_ERROR_DATA:String = "standardErrorData";
    public static const STANDARD_INPUT_PROGRESS:String = "standardInputProgress";
    public static const STANDARD_OUTPUT_DATA:String = "standardOutputData";
    private var _bytesLoaded:Number;
    private var _bytesTotal:Number;
    public function ProgressEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, bytesLoaded:Number = 0, bytesTotal:Number = 0) {
        super(type, bubbles, cancelable);
        this._bytesLoaded = bytesLoaded;
        this._bytesTotal = bytesTotal;
    }
    public function get bytesLoaded():Number { return this._bytesLoaded; }
    public function set bytesLoaded(v:Number):void { this._bytesLoaded = v; }
    public function get bytesTotal():Number { return this._bytesTotal; }
    public function set bytesTotal(v:Number):void { this._bytesTotal = v; }
    override public function clone():Event {
        return new ProgressEvent(this.type, this.bubbles, this.cancelable, this._bytesLoaded, this._bytesTotal);
    }
    override public function toString():String {
        return this.formatToString("ProgressEvent", "type", "bubbles", "cancelable", "eventPhase", "bytesLoaded", "bytesTotal");
    }
}
}
