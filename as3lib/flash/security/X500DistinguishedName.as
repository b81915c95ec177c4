package flash.security {
public final class X500DistinguishedName {
    private var _commonName:String;
    public function get commonName():String { return this._commonName; }
    private var _organizationName:String;
    public function get organizationName():String { return this._organizationName; }
    private var _organizationalUnitName:String;
    public function get organizationalUnitName():String { return this._organizationalUnitName; }
    private var _localityName:String;
    public function get localityName():String { return this._localityName; }
    private var _stateOrProvinceName:String;
    public function get stateOrProvinceName():String { return this._stateOrProvinceName; }
    private var _countryName:String;
    public function get countryName():String { return this._countryName; }
    public function toString():String { return "CN=" + this._commonName + ", O=" + this._organizationName + ", C=" + this._countryName; }
}
}
