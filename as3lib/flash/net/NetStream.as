package flash.net {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.events.EventDispatcher;
import flash.media.Camera;
import flash.media.Microphone;
import flash.media.SoundTransform;
import flash.media.VideoStreamSettings;
import flash.utils.ByteArray;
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
    public static function resetDRMVouchers():void {
        stub_method("flash.net.NetStream", "resetDRMVouchers");
    }
    public function appendBytes(bytes:ByteArray):void {
        stub_method("flash.net.NetStream", "appendBytes");
    }
    public function appendBytesAction(netStreamAppendBytesAction:String):void {
        stub_method("flash.net.NetStream", "appendBytesAction");
    }
    public function attach(connection:NetConnection):void {
        stub_method("flash.net.NetStream", "attach");
    }
    public function attachAudio(microphone:Microphone):void {
        stub_method("flash.net.NetStream", "attachAudio");
    }
    public function attachCamera(theCamera:Camera, snapshotMilliseconds:int = -1):void {
        stub_method("flash.net.NetStream", "attachCamera");
    }
    public function close():void {
        stub_method("flash.net.NetStream", "close");
    }
    public function dispose():void {
        stub_method("flash.net.NetStream", "dispose");
    }
    public function onPeerConnect(subscriber:NetStream):Boolean { return true; }
    public function play2(param:NetStreamPlayOptions):void {
        stub_method("flash.net.NetStream", "play2");
    }
    public function preloadEmbeddedData(param:NetStreamPlayOptions):void {
        stub_method("flash.net.NetStream", "preloadEmbeddedData");
    }
    public function publish(name:String = null, type:String = null):void {
        stub_method("flash.net.NetStream", "publish");
    }
    public function receiveAudio(flag:Boolean):void {
        stub_method("flash.net.NetStream", "receiveAudio");
    }
    public function receiveVideo(flag:Boolean):void {
        stub_method("flash.net.NetStream", "receiveVideo");
    }
    public function receiveVideoFPS(FPS:Number):void {
        stub_method("flash.net.NetStream", "receiveVideoFPS");
    }
    public function send(handlerName:String, ...arguments):void {
        stub_method("flash.net.NetStream", "send");
    }
    public function setDRMAuthenticationCredentials(userName:String, password:String, type:String):void {
        stub_method("flash.net.NetStream", "setDRMAuthenticationCredentials");
    }
    public function step(frames:int):void {
        stub_method("flash.net.NetStream", "step");
    }
    public function get audioCodec():uint {
        stub_getter("flash.net.NetStream", "audioCodec");
        return 0;
    }
    public function get audioReliable():Boolean {
        stub_getter("flash.net.NetStream", "audioReliable");
        return false;
    }
    public function set audioReliable(value:Boolean):void {
        stub_setter("flash.net.NetStream", "audioReliable");
    }
    public function get audioSampleAccess():Boolean {
        stub_getter("flash.net.NetStream", "audioSampleAccess");
        return false;
    }
    public function set audioSampleAccess(value:Boolean):void {
        stub_setter("flash.net.NetStream", "audioSampleAccess");
    }
    public function get backBufferLength():Number {
        stub_getter("flash.net.NetStream", "backBufferLength");
        return 0;
    }
    public function get backBufferTime():Number {
        stub_getter("flash.net.NetStream", "backBufferTime");
        return 0;
    }
    public function set backBufferTime(value:Number):void {
        stub_setter("flash.net.NetStream", "backBufferTime");
    }
    public function get bufferLength():Number {
        stub_getter("flash.net.NetStream", "bufferLength");
        return 0;
    }
    public function get bufferTimeMax():Number {
        stub_getter("flash.net.NetStream", "bufferTimeMax");
        return 0;
    }
    public function set bufferTimeMax(value:Number):void {
        stub_setter("flash.net.NetStream", "bufferTimeMax");
    }
    private var _checkPolicyFile:Boolean = false;
    public function get checkPolicyFile():Boolean { return this._checkPolicyFile; }
    public function set checkPolicyFile(value:Boolean):void { this._checkPolicyFile = value; }
    public function get currentFPS():Number {
        stub_getter("flash.net.NetStream", "currentFPS");
        return 0;
    }
    public function get dataReliable():Boolean {
        stub_getter("flash.net.NetStream", "dataReliable");
        return false;
    }
    public function set dataReliable(value:Boolean):void {
        stub_setter("flash.net.NetStream", "dataReliable");
    }
    public function get decodedFrames():uint {
        stub_getter("flash.net.NetStream", "decodedFrames");
        return 0;
    }
    public function get farID():String {
        stub_getter("flash.net.NetStream", "farID");
        return null;
    }
    public function get farNonce():String {
        stub_getter("flash.net.NetStream", "farNonce");
        return null;
    }
    public function get inBufferSeek():Boolean {
        stub_getter("flash.net.NetStream", "inBufferSeek");
        return false;
    }
    public function set inBufferSeek(value:Boolean):void {
        stub_setter("flash.net.NetStream", "inBufferSeek");
    }
    public function get info():NetStreamInfo {
        stub_getter("flash.net.NetStream", "info");
        return null;
    }
    public function get liveDelay():Number {
        stub_getter("flash.net.NetStream", "liveDelay");
        return 0;
    }
    public function get maxPauseBufferTime():Number {
        stub_getter("flash.net.NetStream", "maxPauseBufferTime");
        return 0;
    }
    public function set maxPauseBufferTime(value:Number):void {
        stub_setter("flash.net.NetStream", "maxPauseBufferTime");
    }
    public function get multicastAvailabilitySendToAll():Boolean {
        stub_getter("flash.net.NetStream", "multicastAvailabilitySendToAll");
        return false;
    }
    public function set multicastAvailabilitySendToAll(value:Boolean):void {
        stub_setter("flash.net.NetStream", "multicastAvailabilitySendToAll");
    }
    public function get multicastAvailabilityUpdatePeriod():Number {
        stub_getter("flash.net.NetStream", "multicastAvailabilityUpdatePeriod");
        return 0;
    }
    public function set multicastAvailabilityUpdatePeriod(value:Number):void {
        stub_setter("flash.net.NetStream", "multicastAvailabilityUpdatePeriod");
    }
    public function get multicastFetchPeriod():Number {
        stub_getter("flash.net.NetStream", "multicastFetchPeriod");
        return 0;
    }
    public function set multicastFetchPeriod(value:Number):void {
        stub_setter("flash.net.NetStream", "multicastFetchPeriod");
    }
    public function get multicastInfo():NetStreamMulticastInfo {
        stub_getter("flash.net.NetStream", "multicastInfo");
        return null;
    }
    public function get multicastPushNeighborLimit():Number {
        stub_getter("flash.net.NetStream", "multicastPushNeighborLimit");
        return 0;
    }
    public function set multicastPushNeighborLimit(value:Number):void {
        stub_setter("flash.net.NetStream", "multicastPushNeighborLimit");
    }
    public function get multicastRelayMarginDuration():Number {
        stub_getter("flash.net.NetStream", "multicastRelayMarginDuration");
        return 0;
    }
    public function set multicastRelayMarginDuration(value:Number):void {
        stub_setter("flash.net.NetStream", "multicastRelayMarginDuration");
    }
    public function get multicastWindowDuration():Number {
        stub_getter("flash.net.NetStream", "multicastWindowDuration");
        return 0;
    }
    public function set multicastWindowDuration(value:Number):void {
        stub_setter("flash.net.NetStream", "multicastWindowDuration");
    }
    public function get nearNonce():String {
        stub_getter("flash.net.NetStream", "nearNonce");
        return null;
    }
    public function get objectEncoding():uint {
        stub_getter("flash.net.NetStream", "objectEncoding");
        return 0;
    }
    public function get peerStreams():Array {
        stub_getter("flash.net.NetStream", "peerStreams");
        return [];
    }
    public native function get soundTransform():SoundTransform;
    public native function set soundTransform(value:SoundTransform):void;
    public function get useHardwareDecoder():Boolean {
        stub_getter("flash.net.NetStream", "useHardwareDecoder");
        return false;
    }
    public function set useHardwareDecoder(value:Boolean):void {
        stub_setter("flash.net.NetStream", "useHardwareDecoder");
    }
    public function get useJitterBuffer():Boolean {
        stub_getter("flash.net.NetStream", "useJitterBuffer");
        return false;
    }
    public function set useJitterBuffer(value:Boolean):void {
        stub_setter("flash.net.NetStream", "useJitterBuffer");
    }
    public function get videoCodec():uint {
        stub_getter("flash.net.NetStream", "videoCodec");
        return 0;
    }
    public function get videoReliable():Boolean {
        stub_getter("flash.net.NetStream", "videoReliable");
        return false;
    }
    public function set videoReliable(value:Boolean):void {
        stub_setter("flash.net.NetStream", "videoReliable");
    }
    public function get videoSampleAccess():Boolean {
        stub_getter("flash.net.NetStream", "videoSampleAccess");
        return false;
    }
    public function set videoSampleAccess(value:Boolean):void {
        stub_setter("flash.net.NetStream", "videoSampleAccess");
    }
    public function get videoStreamSettings():VideoStreamSettings {
        stub_getter("flash.net.NetStream", "videoStreamSettings");
        return null;
    }
    public function set videoStreamSettings(value:VideoStreamSettings):void {
        stub_setter("flash.net.NetStream", "videoStreamSettings");
    }
}
}
