package flash.net {
import __pennon__.stub_method;
public class GroupSpecifier {
    public function GroupSpecifier(name:String) {
        if (name == null || name.length == 0) throw new ArgumentError("Error #2004: One of the parameters is invalid.", 2004); this._name = name;
    }
    private var _name:String;
    private var _options:Array = [];
    public static function encodeBootstrapPeerIDSpec(peerID:String):String { return "bootstrap=" + peerID; }
    public static function encodeIPMulticastAddressSpec(address:String, port:* = null, source:String = null):String {
        stub_method("flash.net.GroupSpecifier", "encodeIPMulticastAddressSpec");
        return null;
    }
    public static function encodePostingAuthorization(password:String):String {
        stub_method("flash.net.GroupSpecifier", "encodePostingAuthorization");
        return null;
    }
    public static function encodePublishAuthorization(password:String):String {
        stub_method("flash.net.GroupSpecifier", "encodePublishAuthorization");
        return null;
    }
    private var _ipMulticastMemberUpdatesEnabled:Boolean = false;
    public function get ipMulticastMemberUpdatesEnabled():Boolean { return this._ipMulticastMemberUpdatesEnabled; }
    public function set ipMulticastMemberUpdatesEnabled(value:Boolean):void { this._ipMulticastMemberUpdatesEnabled = value; }
    private var _minGroupspecVersion:int = 2;
    public function get minGroupspecVersion():int { return this._minGroupspecVersion; }
    public function set minGroupspecVersion(value:int):void { this._minGroupspecVersion = value; }
    private var _multicastEnabled:Boolean = false;
    public function get multicastEnabled():Boolean { return this._multicastEnabled; }
    public function set multicastEnabled(value:Boolean):void { this._multicastEnabled = value; }
    private var _objectReplicationEnabled:Boolean = false;
    public function get objectReplicationEnabled():Boolean { return this._objectReplicationEnabled; }
    public function set objectReplicationEnabled(value:Boolean):void { this._objectReplicationEnabled = value; }
    private var _peerToPeerDisabled:Boolean = false;
    public function get peerToPeerDisabled():Boolean { return this._peerToPeerDisabled; }
    public function set peerToPeerDisabled(value:Boolean):void { this._peerToPeerDisabled = value; }
    private var _postingEnabled:Boolean = false;
    public function get postingEnabled():Boolean { return this._postingEnabled; }
    public function set postingEnabled(value:Boolean):void { this._postingEnabled = value; }
    private var _routingEnabled:Boolean = false;
    public function get routingEnabled():Boolean { return this._routingEnabled; }
    public function set routingEnabled(value:Boolean):void { this._routingEnabled = value; }
    private var _serverChannelEnabled:Boolean = false;
    public function get serverChannelEnabled():Boolean { return this._serverChannelEnabled; }
    public function set serverChannelEnabled(value:Boolean):void { this._serverChannelEnabled = value; }
    public function addBootstrapPeer(peerID:String):void { this._options.AS3::push(GroupSpecifier.encodeBootstrapPeerIDSpec(peerID)); }
    public function addIPMulticastAddress(address:String, port:* = null, source:String = null):void {
        stub_method("flash.net.GroupSpecifier", "addIPMulticastAddress");
    }
    public function authorizations():String { return ""; }
    public function groupspecWithAuthorizations():String {
        stub_method("flash.net.GroupSpecifier", "groupspecWithAuthorizations");
        return null;
    }
    public function groupspecWithoutAuthorizations():String {
        stub_method("flash.net.GroupSpecifier", "groupspecWithoutAuthorizations");
        return null;
    }
    public function makeUnique():void {
        stub_method("flash.net.GroupSpecifier", "makeUnique");
    }
    public function setPostingPassword(password:String = null, salt:String = null):void {
        stub_method("flash.net.GroupSpecifier", "setPostingPassword");
    }
    public function setPublishPassword(password:String = null, salt:String = null):void {
        stub_method("flash.net.GroupSpecifier", "setPublishPassword");
    }
    public function toString():String { return this.groupspecWithoutAuthorizations(); }
}
}
