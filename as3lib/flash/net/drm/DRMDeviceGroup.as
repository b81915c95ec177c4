package flash.net.drm {
public final class DRMDeviceGroup {
    public function DRMDeviceGroup() {
    }
    private var _authenticationMethod:String;
    public function get authenticationMethod():String { return this._authenticationMethod; }
    public function set authenticationMethod(value:String):void { this._authenticationMethod = value; }
    private var _domain:String;
    public function get domain():String { return this._domain; }
    public function set domain(value:String):void { this._domain = value; }
    private var _name:String;
    public function get name():String { return this._name; }
    public function set name(value:String):void { this._name = value; }
    private var _serverURL:String;
    public function get serverURL():String { return this._serverURL; }
    public function set serverURL(value:String):void { this._serverURL = value; }
}
}
