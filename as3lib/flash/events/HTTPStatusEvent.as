package flash.events {
public class HTTPStatusEvent extends Event {
    public static const HTTP_STATUS:String = "httpStatus";
    private var _status:int;
    private var _redirected:Boolean;
    public function HTTPStatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:int = 0, redirected:Boolean = false) {
        super(type, bubbles, cancelable);
        this._status = status;
        this._redirected = redirected;
    }
    public function get status():int { return this._status; }
    public function get redirected():Boolean { return this._redirected; }
    public function set redirected(v:Boolean):void { this._redirected = v; }
    override public function clone():Event {
        return new HTTPStatusEvent(this.type, this.bubbles, this.cancelable, this._status, this._redirected);
    }
}
}
