package flash.net {
import flash.events.EventDispatcher;
public class NetConnection extends EventDispatcher {
    public static var defaultObjectEncoding:uint = 3;
    private var _objectEncoding:uint;
    private var _client:Object;
    private var _proxyType:String = "none";
    private var _maxPeerConnections:uint = 8;
    public function NetConnection() {
        super();
        this._objectEncoding = NetConnection.defaultObjectEncoding;
        this._client = this;
    }
    public native function connect(command:String, ...rest):void;
    public native function addHeader(operation:String, mustUnderstand:Boolean = false, param:Object = null):void;
    public native function call(command:String, responder:Responder, ...rest):void;
    public native function close():void;
    public native function get connected():Boolean;
    public native function get uri():String;
    public native function get connectedProxyType():String;
    public native function get farID():String;
    public native function get farNonce():String;
    public native function get nearID():String;
    public native function get nearNonce():String;
    public native function get protocol():String;
    public native function get usingTLS():Boolean;
    public function get objectEncoding():uint { return this._objectEncoding; }
    public function set objectEncoding(value:uint):void {
        if (value != 0 && value != 3) Error.throwError(ArgumentError, 2008, "objectEncoding");
        this._objectEncoding = value;
    }
    public function get client():Object { return this._client; }
    public function set client(value:Object):void {
        if (value == null) Error.throwError(TypeError, 2004);
        this._client = value;
    }
    public function get proxyType():String { return this._proxyType; }
    public function set proxyType(value:String):void { this._proxyType = value; }
    public function get maxPeerConnections():uint { return this._maxPeerConnections; }
    public function set maxPeerConnections(value:uint):void { this._maxPeerConnections = value; }
    public function get unconnectedPeerStreams():Array { return []; }
}
}
