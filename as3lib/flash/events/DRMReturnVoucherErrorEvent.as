package flash.events {
public class DRMReturnVoucherErrorEvent extends ErrorEvent {
    public static const RETURN_VOUCHER_ERROR:String = "returnVoucherError";
    public function DRMReturnVoucherErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", errorID:int = 0, subErrorID:int = 0, serverURL:String = null, licenseID:String = null, policyID:String = null) {
        super(type, bubbles, cancelable, text, errorID);
        this._subErrorID = subErrorID;
        this._serverURL = serverURL;
        this._licenseID = licenseID;
        this._policyID = policyID;
    }
    private var _subErrorID:int;
    public function get subErrorID():int { return this._subErrorID; }
    public function set subErrorID(value:int):void { this._subErrorID = value; }
    private var _serverURL:String;
    public function get serverURL():String { return this._serverURL; }
    public function set serverURL(value:String):void { this._serverURL = value; }
    private var _licenseID:String;
    public function get licenseID():String { return this._licenseID; }
    public function set licenseID(value:String):void { this._licenseID = value; }
    private var _policyID:String;
    public function get policyID():String { return this._policyID; }
    public function set policyID(value:String):void { this._policyID = value; }
    override public function clone():Event {
        return new DRMReturnVoucherErrorEvent(this.type, this.bubbles, this.cancelable, this.text, this.errorID, this.subErrorID, this.serverURL, this.licenseID, this.policyID);
    }
    override public function toString():String {
        return this.formatToString("DRMReturnVoucherErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "errorID", "subErrorID", "serverURL", "licenseID", "policyID");
    }
}
}
