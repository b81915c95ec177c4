package flash.events {
public class ErrorEvent extends TextEvent {
    public static const ERROR:String = "error";
    private var _id:int;
    public function ErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", id:int = 0) {
        super(type, bubbles, cancelable, text);
        this._id = id;
    }
    public function get errorID():int { return this._id; }
    override public function clone():Event {
        return new ErrorEvent(this.type, this.bubbles, this.cancelable, this.text, this._id);
    }
    override public function toString():String {
        return this.formatToString("ErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text");
    }
}
}
