package flash.net.drm {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.events.EventDispatcher;
import flash.utils.ByteArray;
public class DRMManager extends EventDispatcher {
    public static function get isSupported():Boolean { return false; }
    // The one manager, made by the player: nothing here is protected, so it
    // never dispatches, but players listen on it unconditionally.
    private static var _instance:DRMManager;
    private static native function instantiateInternal():Object;
    public static function getDRMManager():DRMManager {
        if (_instance == null) _instance = instantiateInternal() as DRMManager;
        return _instance;
    }
    public function get networkIdleTimeout():Number {
        stub_getter("flash.net.drm.DRMManager", "networkIdleTimeout");
        return 0;
    }
    public function set networkIdleTimeout(value:Number):void {
        stub_setter("flash.net.drm.DRMManager", "networkIdleTimeout");
    }
    public function addToDeviceGroup(deviceGroup:DRMDeviceGroup, forceRefresh:Boolean = false):void {}
    public function authenticate(serverURL:String, domain:String, username:String, password:String):void {}
    public function loadPreviewVoucher(contentData:DRMContentData):void {}
    public function loadVoucher(contentData:DRMContentData, setting:String):void {}
    public function removeFromDeviceGroup(deviceGroup:DRMDeviceGroup):void {}
    public function resetDRMVouchers():void {
        stub_method("flash.net.drm.DRMManager", "resetDRMVouchers");
    }
    public function returnVoucher(inServerURL:String, immediateCommit:Boolean, licenseID:String, policyID:String):void {}
    public function setAuthenticationToken(serverUrl:String, domain:String, token:ByteArray):void {}
    public function storeVoucher(voucher:ByteArray):void {}
}
}
