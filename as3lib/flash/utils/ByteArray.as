package flash.utils {
public class ByteArray implements IDataInput, IDataOutput {
    public function ByteArray() {}
    public static native function get defaultObjectEncoding():uint;
    public static native function set defaultObjectEncoding(value:uint):void;
    public native function get length():uint;
    public native function set length(value:uint):void;
    public native function get position():uint;
    public native function set position(value:uint):void;
    public native function get bytesAvailable():uint;
    public native function get endian():String;
    public native function set endian(value:String):void;
    public native function get objectEncoding():uint;
    public native function set objectEncoding(value:uint):void;
    public native function clear():void;
    public native function readBoolean():Boolean;
    public native function readByte():int;
    public native function readUnsignedByte():uint;
    public native function readShort():int;
    public native function readUnsignedShort():uint;
    public native function readInt():int;
    public native function readUnsignedInt():uint;
    public native function readFloat():Number;
    public native function readDouble():Number;
    public native function readUTF():String;
    public native function readUTFBytes(length:uint):String;
    public native function readMultiByte(length:uint, charSet:String):String;
    public native function readBytes(bytes:ByteArray, offset:uint = 0, length:uint = 0):void;
    public native function writeBoolean(value:Boolean):void;
    public native function writeByte(value:int):void;
    public native function writeShort(value:int):void;
    public native function writeInt(value:int):void;
    public native function writeUnsignedInt(value:uint):void;
    public native function writeFloat(value:Number):void;
    public native function writeDouble(value:Number):void;
    public native function writeUTF(value:String):void;
    public native function writeUTFBytes(value:String):void;
    public native function writeMultiByte(value:String, charSet:String):void;
    public native function writeBytes(bytes:ByteArray, offset:uint = 0, length:uint = 0):void;
    public native function compress(algorithm:String = "zlib"):void;
    public native function uncompress(algorithm:String = "zlib"):void;
    public function deflate():void {
        this.compress("deflate");
    }
    public function inflate():void {
        this.uncompress("deflate");
    }
    public native function toString():String;
    public native function readObject():*;
    public native function writeObject(object:*):void;
    public native function atomicCompareAndSwapIntAt(byteIndex:int, expectedValue:int, newValue:int):int;
    public native function atomicCompareAndSwapLength(expectedLength:int, newLength:int):int;
    private var _shareable:Boolean = false;
    public function get shareable():Boolean {
        return this._shareable;
    }
    public function set shareable(value:Boolean):void {
        this._shareable = value;
    }
}
}
