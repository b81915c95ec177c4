package flash.net {
import __pennon__.stub_method;
import flash.events.EventDispatcher;
import flash.utils.ByteArray;
public class FileReference extends EventDispatcher {
    public function FileReference() {
        super();
    }
    public native function browse(typeFilter:Array = null):Boolean;
    private native function saveInternal(data:ByteArray, defaultFileName:String):void;
    // The bytes go to the dialog in an array of their own: the script's stays as it was.
    public function save(data:*, defaultFileName:String = null):void {
        if (data == null) Error.throwError(TypeError, 2007, "data");
        var bytes:ByteArray = new ByteArray();
        if (data is ByteArray) bytes.writeBytes(data as ByteArray);
        else if (data is XML || data is XMLList) bytes.writeUTFBytes(data.toXMLString());
        else bytes.writeUTFBytes(String(data));
        this.saveInternal(bytes, defaultFileName == null ? "" : defaultFileName);
    }
    public native function load():void;
    public native function get creationDate():Date;
    public native function get modificationDate():Date;
    public native function get name():String;
    public native function get size():Number;
    public native function get type():String;
    public native function get data():ByteArray;
    public function get creator():String { return null; }
    public function get extension():String {
        var n:String = this.name;
        var dot:int = n.AS3::lastIndexOf(".");
        return dot < 0 ? null : n.AS3::substr(dot + 1);
    }
    public function cancel():void {}
    public static function get permissionStatus():String { return "granted"; }
    public function download(request:URLRequest, defaultFileName:String = null):void {
        stub_method("flash.net.FileReference", "download");
    }
    public function upload(request:URLRequest, uploadDataFieldName:String = "Filedata", testUpload:Boolean = false):void {
        stub_method("flash.net.FileReference", "upload");
    }
    public function uploadUnencoded(request:URLRequest):void {
        stub_method("flash.net.FileReference", "uploadUnencoded");
    }
    public function requestPermission():void {}
}
}
