package flash.net.drm {
import flash.utils.ByteArray;
public class DRMContentData {
    public function DRMContentData(rawData:ByteArray = null) {
    }
    private var _authenticationMethod:String;
    public function get authenticationMethod():String { return this._authenticationMethod; }
    public function set authenticationMethod(value:String):void { this._authenticationMethod = value; }
    private var _domain:String;
    public function get domain():String { return this._domain; }
    public function set domain(value:String):void { this._domain = value; }
    private var _licenseID:String;
    public function get licenseID():String { return this._licenseID; }
    public function set licenseID(value:String):void { this._licenseID = value; }
    private var _serverURL:String;
    public function get serverURL():String { return this._serverURL; }
    public function set serverURL(value:String):void { this._serverURL = value; }
    public function getVoucherAccessInfo():Vector.<VoucherAccessInfo> { return new Vector.<VoucherAccessInfo>(); }
}
}
