package flash.events {
public class BrowserInvokeEvent extends Event {
    public static const BROWSER_INVOKE:String = "browserInvoke";
    public function BrowserInvokeEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, arguments:Array = null, sandboxType:String = null, securityDomain:String = null, isHTTPS:Boolean = false, isUserEvent:Boolean = false) {
        super(type, bubbles, cancelable);
        this._arguments = arguments;
        this._sandboxType = sandboxType;
        this._securityDomain = securityDomain;
        this._isHTTPS = isHTTPS;
        this._isUserEvent = isUserEvent;
    }
    private var _arguments:Array;
    public function get arguments():Array { return this._arguments; }
    private var _sandboxType:String;
    public function get sandboxType():String { return this._sandboxType; }
    private var _securityDomain:String;
    public function get securityDomain():String { return this._securityDomain; }
    private var _isHTTPS:Boolean;
    public function get isHTTPS():Boolean { return this._isHTTPS; }
    private var _isUserEvent:Boolean;
    public function get isUserEvent():Boolean { return this._isUserEvent; }
    override public function clone():Event {
        return new BrowserInvokeEvent(this.type, this.bubbles, this.cancelable, this.arguments, this.sandboxType, this.securityDomain, this.isHTTPS, this.isUserEvent);
    }
    override public function toString():String {
        return this.formatToString("BrowserInvokeEvent", "type", "bubbles", "cancelable", "eventPhase", "arguments", "sandboxType", "securityDomain", "isHTTPS", "isUserEvent");
    }
}
}
