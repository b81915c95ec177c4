package flash.events {
public class DRMAuthenticationErrorEvent extends ErrorEvent {
    public static const AUTHENTICATION_ERROR:String = "authenticationError";
    public function DRMAuthenticationErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", errorID:int = 0, subErrorID:int = 0, serverURL:String = null, domain:String = null) {
        super(type, bubbles, cancelable, text, errorID);
        this._subErrorID = subErrorID;
        this._serverURL = serverURL;
        this._domain = domain;
    }
    private var _subErrorID:int;
    public function get subErrorID():int { return this._subErrorID; }
    public function set subErrorID(value:int):void { this._subErrorID = value; }
    private var _serverURL:String;
    public function get serverURL():String { return this._serverURL; }
    public function set serverURL(value:String):void { this._serverURL = value; }
    private var _domain:String;
    public function get domain():String { return this._domain; }
    public function set domain(value:String):void { this._domain = value; }
    override public function clone():Event {
        return new DRMAuthenticationErrorEvent(this.type, this.bubbles, this.cancelable, this.text, this.errorID, this.subErrorID, this.serverURL, this.domain);
    }
    override public function toString():String {
        return this.formatToString("DRMAuthenticationErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "errorID", "subErrorID", "serverURL", "domain");
    }
}
}
