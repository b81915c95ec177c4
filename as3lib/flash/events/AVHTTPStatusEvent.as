package flash.events {
public class AVHTTPStatusEvent extends Event {
    public static const AV_HTTP_RESPONSE_STATUS:String = "avHttpResponseStatus";
    public function AVHTTPStatusEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:int = 0, responseURL:String = null, responseHeaders:Array = null) {
        super(type, bubbles, cancelable);
        this._status = status;
        this._responseURL = responseURL;
        this._responseHeaders = responseHeaders;
    }
    private var _status:int;
    public function get status():int { return this._status; }
    private var _responseURL:String;
    public function get responseURL():String { return this._responseURL; }
    public function set responseURL(value:String):void { this._responseURL = value; }
    private var _responseHeaders:Array;
    public function get responseHeaders():Array { return this._responseHeaders; }
    public function set responseHeaders(value:Array):void { this._responseHeaders = value; }
    override public function clone():Event {
        return new AVHTTPStatusEvent(this.type, this.bubbles, this.cancelable, this.status, this.responseURL, this.responseHeaders);
    }
    override public function toString():String {
        return this.formatToString("AVHTTPStatusEvent", "type", "bubbles", "cancelable", "eventPhase", "status", "responseURL", "responseHeaders");
    }
}
}
