package flash.system {
import __pennon__.stub_getter;
import __pennon__.stub_method;
public final class System {
    public static var useCodePage:Boolean = false;
    public static native function gc():void;
    public static native function setClipboard(string:String):void;
    public static native function exit(code:uint):void;
    public static function pauseForGCIfCollectionImminent(imminence:Number = 0.75):void {
        stub_method("flash.system.System", "pauseForGCIfCollectionImminent");
    }
    public static function disposeXML(node:XML):void {
        stub_method("flash.system.System", "disposeXML");
    }
    public static function get freeMemory():Number {
        stub_getter("flash.system.System", "freeMemory");
        return 10 * 1024 * 1024;
    }
    public static function get privateMemory():Number {
        stub_getter("flash.system.System", "privateMemory");
        return 100 * 1024 * 1024;
    }
    public static function get totalMemoryNumber():Number {
        stub_getter("flash.system.System", "totalMemoryNumber");
        return 90 * 1024 * 1024;
    }
    public static function get totalMemory():uint {
        return uint(totalMemoryNumber);
    }
    public static function get ime():IME {
        stub_getter("flash.system.System", "ime");
        return null;
    }
    public static function get vmVersion():String { return "1.4"; }
    public static function pause():void {
        stub_method("flash.system.System", "pause");
    }
    public static function resume():void {
        stub_method("flash.system.System", "resume");
    }
}
}
