package flash.events {
public class HTTPStatusEvent extends Event {
    public static const HTTP_STATUS:String = "httpStatus";
    public static const HTTP_RESPONSE_STATUS:String = "httpResponseStatus";
    private var _status:int;
    private var _redirected:Boolean;
    private var _responseURL:String;
    private var _responseHeaders:Array;
    public function HTTPStatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:int = 0, redirected:Boolean = false) {
        super(type, bubbles, cancelable);
        this._status = status;
        this._redirected = redirected;
    }
    public function get status():int { return this._status; }
    public function get redirected():Boolean { return this._redirected; }
    public function set redirected(v:Boolean):void { this._redirected = v; }
    public function get responseURL():String { return this._responseURL; }
    public function set responseURL(v:String):void { this._responseURL = v; }
    public function get responseHeaders():Array { return this._responseHeaders; }
    public function set responseHeaders(v:Array):void { this._responseHeaders = v; }
    override public function clone():Event {
        var e:HTTPStatusEvent = new HTTPStatusEvent(this.type, this.bubbles, this.cancelable, this._status, this._redirected);
        e.responseURL = this._responseURL;
        e.responseHeaders = this._responseHeaders;
        return e;
    }
    override public function toString():String {
        return this.formatToString("HTTPStatusEvent", "type", "bubbles", "cancelable", "eventPhase", "status", "redirected", "responseURL");
    }
}
}
