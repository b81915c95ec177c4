package flash.security {
import flash.utils.ByteArray;
public final class X509Certificate {
    private var _version:uint;
    public function get version():uint { return this._version; }
    private var _serialNumber:String;
    public function get serialNumber():String { return this._serialNumber; }
    private var _signatureAlgorithmOID:String;
    public function get signatureAlgorithmOID():String { return this._signatureAlgorithmOID; }
    private var _signatureAlgorithmParams:ByteArray;
    public function get signatureAlgorithmParams():ByteArray { return this._signatureAlgorithmParams; }
    private var _issuer:X500DistinguishedName;
    public function get issuer():X500DistinguishedName { return this._issuer; }
    private var _validNotBefore:Date;
    public function get validNotBefore():Date { return this._validNotBefore; }
    private var _validNotAfter:Date;
    public function get validNotAfter():Date { return this._validNotAfter; }
    private var _subject:X500DistinguishedName;
    public function get subject():X500DistinguishedName { return this._subject; }
    private var _subjectPublicKeyAlgorithmOID:String;
    public function get subjectPublicKeyAlgorithmOID():String { return this._subjectPublicKeyAlgorithmOID; }
    private var _subjectPublicKey:String;
    public function get subjectPublicKey():String { return this._subjectPublicKey; }
    private var _issuerUniqueID:String;
    public function get issuerUniqueID():String { return this._issuerUniqueID; }
    private var _subjectUniqueID:String;
    public function get subjectUniqueID():String { return this._subjectUniqueID; }
    private var _encoded:ByteArray;
    public function get encoded():ByteArray { return this._encoded; }
}
}
