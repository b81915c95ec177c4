package flash.filesystem {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.events.EventDispatcher;
import flash.utils.ByteArray;
import flash.utils.IDataInput;
import flash.utils.IDataOutput;
public class FileStream extends EventDispatcher implements IDataInput, IDataOutput {
    public function FileStream() {
        super();
    }
    private var _data:ByteArray = new ByteArray();
    public function get bytesAvailable():uint { return this._data.bytesAvailable; }
    public function get endian():String { return this._data.endian; }
    public function set endian(value:String):void { this._data.endian = value; }
    public function get objectEncoding():uint { return this._data.objectEncoding; }
    public function set objectEncoding(value:uint):void { this._data.objectEncoding = value; }
    public function get position():Number {
        stub_getter("flash.filesystem.FileStream", "position");
        return 0;
    }
    public function set position(value:Number):void {
        stub_setter("flash.filesystem.FileStream", "position");
    }
    public function get readAhead():Number {
        stub_getter("flash.filesystem.FileStream", "readAhead");
        return 0;
    }
    public function set readAhead(value:Number):void {
        stub_setter("flash.filesystem.FileStream", "readAhead");
    }
    public function open(file:File, fileMode:String):void {
        stub_method("flash.filesystem.FileStream", "open");
    }
    public function openAsync(file:File, fileMode:String):void {
        stub_method("flash.filesystem.FileStream", "openAsync");
    }
    public function close():void {
        stub_method("flash.filesystem.FileStream", "close");
    }
    public function truncate():void {
        stub_method("flash.filesystem.FileStream", "truncate");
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
    public function writeBoolean(value:Boolean):void { this._data.writeBoolean(value); }
    public function writeByte(value:int):void { this._data.writeByte(value); }
    public function writeBytes(bytes:ByteArray, offset:uint = 0, length:uint = 0):void { this._data.writeBytes(bytes, offset, length); }
    public function writeDouble(value:Number):void { this._data.writeDouble(value); }
    public function writeFloat(value:Number):void { this._data.writeFloat(value); }
    public function writeInt(value:int):void { this._data.writeInt(value); }
    public function writeMultiByte(value:String, charSet:String):void { this._data.writeMultiByte(value, charSet); }
    public function writeObject(object:*):void { this._data.writeObject(object); }
    public function writeShort(value:int):void { this._data.writeShort(value); }
    public function writeUnsignedInt(value:uint):void { this._data.writeUnsignedInt(value); }
    public function writeUTF(value:String):void { this._data.writeUTF(value); }
    public function writeUTFBytes(value:String):void { this._data.writeUTFBytes(value); }
}
}
