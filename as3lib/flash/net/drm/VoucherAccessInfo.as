package flash.net.drm {
public final class VoucherAccessInfo {
    public function VoucherAccessInfo() {
    }
    private var _authenticationMethod:String;
    public function get authenticationMethod():String { return this._authenticationMethod; }
    private var _deviceGroup:DRMDeviceGroup;
    public function get deviceGroup():DRMDeviceGroup { return this._deviceGroup; }
    private var _displayName:String;
    public function get displayName():String { return this._displayName; }
    private var _domain:String;
    public function get domain():String { return this._domain; }
    private var _policyID:String;
    public function get policyID():String { return this._policyID; }
}
}
