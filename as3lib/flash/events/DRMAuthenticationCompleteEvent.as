package flash.events {
import flash.utils.ByteArray;
public class DRMAuthenticationCompleteEvent extends Event {
    public static const AUTHENTICATION_COMPLETE:String = "authenticationComplete";
    public function DRMAuthenticationCompleteEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, serverURL:String = null, domain:String = null, token:ByteArray = null) {
        super(type, bubbles, cancelable);
        this._serverURL = serverURL;
        this._domain = domain;
        this._token = token;
    }
    private var _serverURL:String;
    public function get serverURL():String { return this._serverURL; }
    public function set serverURL(value:String):void { this._serverURL = value; }
    private var _domain:String;
    public function get domain():String { return this._domain; }
    public function set domain(value:String):void { this._domain = value; }
    private var _token:ByteArray;
    public function get token():ByteArray { return this._token; }
    public function set token(value:ByteArray):void { this._token = value; }
    override public function clone():Event {
        return new DRMAuthenticationCompleteEvent(this.type, this.bubbles, this.cancelable, this.serverURL, this.domain, this.token);
    }
    override public function toString():String {
        return this.formatToString("DRMAuthenticationCompleteEvent", "type", "bubbles", "cancelable", "eventPhase", "serverURL", "domain", "token");
    }
}
}
