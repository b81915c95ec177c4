package flash.events {
import flash.net.NetStream;
public class DRMAuthenticateEvent extends Event {
    public static const DRM_AUTHENTICATE:String = "drmAuthenticate";
    public static const AUTHENTICATION_TYPE_DRM:String = "drm";
    public static const AUTHENTICATION_TYPE_PROXY:String = "proxy";
    public function DRMAuthenticateEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = true, header:String = "", usernamePrompt:String = "", passwordPrompt:String = "", urlPrompt:String = "", authenticationType:String = "", netstream:NetStream = null) {
        super(type, bubbles, cancelable);
        this._header = header;
        this._usernamePrompt = usernamePrompt;
        this._passwordPrompt = passwordPrompt;
        this._urlPrompt = urlPrompt;
        this._authenticationType = authenticationType;
        this._netstream = netstream;
    }
    private var _header:String;
    public function get header():String { return this._header; }
    private var _usernamePrompt:String;
    public function get usernamePrompt():String { return this._usernamePrompt; }
    private var _passwordPrompt:String;
    public function get passwordPrompt():String { return this._passwordPrompt; }
    private var _urlPrompt:String;
    public function get urlPrompt():String { return this._urlPrompt; }
    private var _authenticationType:String;
    public function get authenticationType():String { return this._authenticationType; }
    private var _netstream:NetStream;
    public function get netstream():NetStream { return this._netstream; }
    override public function clone():Event {
        return new DRMAuthenticateEvent(this.type, this.bubbles, this.cancelable, this.header, this.usernamePrompt, this.passwordPrompt, this.urlPrompt, this.authenticationType, this.netstream);
    }
    override public function toString():String {
        return this.formatToString("DRMAuthenticateEvent", "type", "bubbles", "cancelable", "eventPhase", "header", "usernamePrompt", "passwordPrompt", "urlPrompt", "authenticationType", "netstream");
    }
}
}
