package flash.net {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import flash.security.X509Certificate;
import flash.utils.ByteArray;
public class SecureSocket extends Socket {
    public function SecureSocket() {
        super();
    }
    public static function get isSupported():Boolean { return false; }
    public function get serverCertificate():X509Certificate {
        stub_getter("flash.net.SecureSocket", "serverCertificate");
        return null;
    }
    public function get serverCertificateStatus():String {
        stub_getter("flash.net.SecureSocket", "serverCertificateStatus");
        return null;
    }
    public function addBinaryChainBuildingCertificate(certificate:ByteArray, trusted:Boolean):void {
        stub_method("flash.net.SecureSocket", "addBinaryChainBuildingCertificate");
    }
}
}
