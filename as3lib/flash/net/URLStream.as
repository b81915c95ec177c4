package flash.net {
import __pennon__.stub_constructor;
import flash.errors.IOError;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.HTTPStatusEvent;
import flash.events.IOErrorEvent;
import flash.events.ProgressEvent;
import flash.events.SecurityErrorEvent;
import flash.utils.ByteArray;
import flash.utils.IDataInput;
// The whole response is loaded through a URLLoader and becomes readable when
// it is complete, with one progress event before the complete event: bytes
// are not handed out while they arrive, so a reader that reads in its
// progress handler gets them all there.
public class URLStream extends EventDispatcher implements IDataInput {
    private var _loader:URLLoader;
    private var _data:ByteArray = new ByteArray();
    private var _connected:Boolean = false;
    public function URLStream() {
        super();
        stub_constructor("flash.net.URLStream", "streaming support");
    }
    public function get connected():Boolean { return this._connected; }
    public function get bytesAvailable():uint { return this._data.bytesAvailable; }
    public function get endian():String { return this._data.endian; }
    public function set endian(value:String):void { this._data.endian = value; }
    public function get objectEncoding():uint { return this._data.objectEncoding; }
    public function set objectEncoding(value:uint):void { this._data.objectEncoding = value; }
    public function get diskCacheEnabled():Boolean { return false; }
    public function get length():Number { return this._data.length; }
    public function get position():Number { return this._data.position; }
    public function set position(value:Number):void { this._data.position = uint(value); }
    public function load(request:URLRequest):void {
        if (this._loader != null) this.detach();
        var endian:String = this._data.endian;
        var encoding:uint = this._data.objectEncoding;
        this._data = new ByteArray();
        this._data.endian = endian;
        this._data.objectEncoding = encoding;
        var loader:URLLoader = new URLLoader();
        loader.dataFormat = URLLoaderDataFormat.BINARY;
        loader.addEventListener(Event.OPEN, this.forward);
        loader.addEventListener(HTTPStatusEvent.HTTP_STATUS, this.forward);
        loader.addEventListener(IOErrorEvent.IO_ERROR, this.failed);
        loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, this.failed);
        loader.addEventListener(Event.COMPLETE, this.completed);
        this._loader = loader;
        this._connected = true;
        loader.load(request);
    }
    public function close():void {
        if (!this._connected) throw new IOError("Error #2029: This URLStream object does not have a stream opened.", 2029);
        this.detach();
    }
    public function stop():void {
        if (this._connected) this.detach();
    }
    private function detach():void {
        var loader:URLLoader = this._loader;
        this._loader = null;
        this._connected = false;
        if (loader == null) return;
        loader.removeEventListener(Event.OPEN, this.forward);
        loader.removeEventListener(HTTPStatusEvent.HTTP_STATUS, this.forward);
        loader.removeEventListener(IOErrorEvent.IO_ERROR, this.failed);
        loader.removeEventListener(SecurityErrorEvent.SECURITY_ERROR, this.failed);
        loader.removeEventListener(Event.COMPLETE, this.completed);
    }
    private function forward(e:Event):void {
        this.dispatchEvent(e.clone());
    }
    private function failed(e:Event):void {
        this.detach();
        this.dispatchEvent(e.clone());
    }
    private function completed(e:Event):void {
        var bytes:ByteArray = this._loader.data as ByteArray;
        this.detach();
        if (bytes != null) {
            var at:uint = this._data.position;
            this._data.position = this._data.length;
            this._data.writeBytes(bytes);
            this._data.position = at;
        }
        this.dispatchEvent(new ProgressEvent(ProgressEvent.PROGRESS, false, false, this._data.length, this._data.length));
        this.dispatchEvent(new Event(Event.COMPLETE));
    }
    public function readBoolean():Boolean { return this._data.readBoolean(); }
    public function readByte():int { return this._data.readByte(); }
    public function readBytes(bytes:ByteArray, offset:uint = 0, length:uint = 0):void { this._data.readBytes(bytes, offset, length); }
    public function readDouble():Number { return this._data.readDouble(); }
    public function readFloat():Number { return this._data.readFloat(); }
    public function readInt():int { return this._data.readInt(); }
    public function readMultiByte(length:uint, charSet:String):String { return this._data.readMultiByte(length, charSet); }
    public function readObject():* { return this._data.readObject(); }
    public function readShort():int { return this._data.readShort(); }
    public function readUnsignedByte():uint { return this._data.readUnsignedByte(); }
    public function readUnsignedInt():uint { return this._data.readUnsignedInt(); }
    public function readUnsignedShort():uint { return this._data.readUnsignedShort(); }
    public function readUTF():String { return this._data.readUTF(); }
    public function readUTFBytes(length:uint):String { return this._data.readUTFBytes(length); }
}
}
