package flash.events {
public class DRMLicenseRequestEvent extends Event {
    public static const LICENSE_REQUEST:String = "licenseRequest";
    public function DRMLicenseRequestEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, serverURL:String = null) {
        super(type, bubbles, cancelable);
        this._serverURL = serverURL;
    }
    private var _serverURL:String;
    public function get serverURL():String { return this._serverURL; }
    public function set serverURL(value:String):void { this._serverURL = value; }
    override public function clone():Event {
        return new DRMLicenseRequestEvent(this.type, this.bubbles, this.cancelable, this.serverURL);
    }
    override public function toString():String {
        return this.formatToString("DRMLicenseRequestEvent", "type", "bubbles", "cancelable", "eventPhase", "serverURL");
    }
}
}
