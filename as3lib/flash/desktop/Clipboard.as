package flash.desktop {
import __pennon__.stub_getter;
import __pennon__.stub_method;
public class Clipboard {
    public function Clipboard() {
    }
    private static var _general:Clipboard;
    public static function get generalClipboard():Clipboard { return _general || (_general = new Clipboard()); }
    public static function get supportsFilePromise():Boolean { return false; }
    public function get formats():Array {
        stub_getter("flash.desktop.Clipboard", "formats");
        return [];
    }
    public function clear():void {
        stub_method("flash.desktop.Clipboard", "clear");
    }
    public function clearData(format:String):void {
        stub_method("flash.desktop.Clipboard", "clearData");
    }
    public function getData(format:String, transferMode:String = "originalPreferred"):Object {
        stub_method("flash.desktop.Clipboard", "getData");
        return null;
    }
    public function hasFormat(format:String):Boolean {
        stub_method("flash.desktop.Clipboard", "hasFormat");
        return false;
    }
    public function setData(format:String, data:Object, serializable:Boolean = true):Boolean {
        stub_method("flash.desktop.Clipboard", "setData");
        return false;
    }
    public function setDataHandler(format:String, handler:Function, serializable:Boolean = true):Boolean {
        stub_method("flash.desktop.Clipboard", "setDataHandler");
        return false;
    }
}
}
