package flash.net {
import flash.events.EventDispatcher;
public class SharedObject extends EventDispatcher {
    private static var _defaultObjectEncoding:uint = 3;
    public function SharedObject() {
        super();
    }
    public static native function getLocal(name:String, localPath:String = null, secure:Boolean = false):SharedObject;
    public static function get defaultObjectEncoding():uint { return _defaultObjectEncoding; }
    public static function set defaultObjectEncoding(value:uint):void { _defaultObjectEncoding = value; }
    public native function get data():Object;
    public native function get size():uint;
    public native function flush(minDiskSpace:int = 0):String;
    public native function clear():void;
    public native function close():void;
    public native function get objectEncoding():uint;
    public native function set objectEncoding(value:uint):void;
    public function setProperty(propertyName:String, value:Object = null):void {
        this.data[propertyName] = value;
    }
}
}
