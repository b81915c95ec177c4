package flash.events {
public class AsyncErrorEvent extends ErrorEvent {
    public static const ASYNC_ERROR:String = "asyncError";
    public var error:Error;
    private var _message:String;
    public function AsyncErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", error:Error = null) {
        super(type, bubbles, cancelable);
        this._message = text;
        this.error = error;
    }
    override public function get text():String { return this._message; }
    override public function clone():Event {
        return new AsyncErrorEvent(this.type, this.bubbles, this.cancelable, this._message, this.error);
    }
    override public function toString():String {
        return this.formatToString("AsyncErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "error");
    }
}
}
