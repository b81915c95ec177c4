package flash.net {
import flash.events.DataEvent;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.events.SecurityErrorEvent;
import flash.utils.ByteArray;
// A Socket that frames its messages with a zero byte: each whole message
// received is a "data" event; the bytes of an unfinished one wait here.
public class XMLSocket extends EventDispatcher {
    // A message may be at most this long without its zero byte.
    private static const MAX_MESSAGE:uint = 16777216;
    private var _socket:Socket;
    private var _pending:ByteArray;
    private var _scanned:uint;
    public function XMLSocket(host:String = null, port:int = 0) {
        super();
        this._socket = new Socket();
        this._pending = new ByteArray();
        this._socket.addEventListener(Event.CONNECT, this.onConnect);
        this._socket.addEventListener(Event.CLOSE, this.onClose);
        this._socket.addEventListener(IOErrorEvent.IO_ERROR, this.onIOError);
        this._socket.addEventListener(SecurityErrorEvent.SECURITY_ERROR, this.onSecurityError);
        this._socket.addEventListener(ProgressEvent.SOCKET_DATA, this.onSocketData);
        if (host != null) this.connect(host, port);
    }
    public native function get domain():String;
    // The first zero byte of `bytes` at or after `from`; -1 when none.
    private native function zeroAt(bytes:ByteArray, from:uint):int;
    public function get connected():Boolean { return this._socket.connected; }
    public function get timeout():int { return this._socket.timeout; }
    public function set timeout(value:int):void { this._socket.timeout = value; }
    public function connect(host:String, port:int):void {
        this._socket.connect(host, port);
        this._pending = new ByteArray();
        this._scanned = 0;
    }
    public function close():void { this._socket.close(); }
    public function send(object:*):void {
        this._socket.writeUTFBytes(String(object));
        this._socket.writeByte(0);
        this._socket.flush();
    }
    private function onConnect(e:Event):void { this.dispatchEvent(new Event(Event.CONNECT)); }
    private function onClose(e:Event):void { this.dispatchEvent(new Event(Event.CLOSE)); }
    private function onIOError(e:IOErrorEvent):void {
        this.dispatchEvent(new IOErrorEvent(IOErrorEvent.IO_ERROR, false, false, e.text, e.errorID));
    }
    private function onSecurityError(e:SecurityErrorEvent):void {
        this.dispatchEvent(new SecurityErrorEvent(SecurityErrorEvent.SECURITY_ERROR, false, false, e.text, e.errorID));
    }
    private function onSocketData(e:ProgressEvent):void {
        var bytes:ByteArray = this._pending;
        this._socket.readBytes(bytes, bytes.length);
        var start:uint = 0;
        for (var i:int = this.zeroAt(bytes, this._scanned); i >= 0; i = this.zeroAt(bytes, start)) {
            bytes.position = start;
            var text:String = bytes.readUTFBytes(i - start);
            start = i + 1;
            this.dispatchEvent(new DataEvent(DataEvent.DATA, false, false, text));
            // A listener that reconnected starts a new buffer.
            if (bytes != this._pending) return;
        }
        // The unfinished message's bytes are copied only when messages before
        // them went: a flood without zero bytes is appended, never copied again.
        if (start > 0) {
            var rest:ByteArray = new ByteArray();
            if (start < bytes.length) rest.writeBytes(bytes, start);
            this._pending = rest;
        }
        this._scanned = this._pending.length;
        if (this._pending.length > MAX_MESSAGE) {
            // Its zero byte won't come in reach: the socket ends as if the
            // other side had closed it.
            this._socket.close();
            this._pending = new ByteArray();
            this._scanned = 0;
            this.dispatchEvent(new Event(Event.CLOSE));
        }
    }
}
}
