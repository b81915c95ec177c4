package flash.net {
import flash.events.EventDispatcher;
public class NetStream extends EventDispatcher {
    public static const CONNECT_TO_FMS:String = "connectToFMS";
    public static const DIRECT_CONNECTIONS:String = "directConnections";
    private var _bufferTime:Number = 0.1;
    public function NetStream(connection:NetConnection, peerID:String = "connectToFMS") {
        super();
    }
    public native function play(...rest):void;
    public native function pause():void;
    public native function resume():void;
    public native function togglePause():void;
    public native function seek(offset:Number):void;
    public native function get bytesLoaded():uint;
    public native function get bytesTotal():uint;
    public native function get time():Number;
    public native function get client():Object;
    public native function set client(value:Object):void;
    public function get bufferTime():Number { return this._bufferTime; }
    public function set bufferTime(value:Number):void { this._bufferTime = value; }
}
}
