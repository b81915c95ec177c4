package flash.net.drm {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import flash.utils.ByteArray;
public class DRMVoucher {
    public function get licenseID():String {
        stub_getter("flash.net.drm.DRMVoucher", "licenseID");
        return null;
    }
    public function get offlineLeaseEndDate():Date {
        stub_getter("flash.net.drm.DRMVoucher", "offlineLeaseEndDate");
        return null;
    }
    public function get offlineLeaseStartDate():Date {
        stub_getter("flash.net.drm.DRMVoucher", "offlineLeaseStartDate");
        return null;
    }
    public function get playbackTimeWindow():DRMPlaybackTimeWindow {
        stub_getter("flash.net.drm.DRMVoucher", "playbackTimeWindow");
        return null;
    }
    public function get policies():Object {
        stub_getter("flash.net.drm.DRMVoucher", "policies");
        return null;
    }
    public function get policyID():String {
        stub_getter("flash.net.drm.DRMVoucher", "policyID");
        return null;
    }
    public function get serverURL():String {
        stub_getter("flash.net.drm.DRMVoucher", "serverURL");
        return null;
    }
    public function get voucherEndDate():Date {
        stub_getter("flash.net.drm.DRMVoucher", "voucherEndDate");
        return null;
    }
    public function get voucherStartDate():Date {
        stub_getter("flash.net.drm.DRMVoucher", "voucherStartDate");
        return null;
    }
    public function toByteArray():ByteArray {
        stub_method("flash.net.drm.DRMVoucher", "toByteArray");
        return null;
    }
}
}
