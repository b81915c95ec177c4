package flash.system {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.events.EventDispatcher;
public final class IME extends EventDispatcher {
    public static function get conversionMode():String {
        stub_getter("flash.system.IME", "conversionMode");
        return null;
    }
    public static function set conversionMode(value:String):void {
        stub_setter("flash.system.IME", "conversionMode");
    }
    public static function get enabled():Boolean {
        stub_getter("flash.system.IME", "enabled");
        return false;
    }
    public static function set enabled(value:Boolean):void {
        stub_setter("flash.system.IME", "enabled");
    }
    public static function get isSupported():Boolean { return false; }
    public static function compositionAbandoned():void {
        stub_method("flash.system.IME", "compositionAbandoned");
    }
    public static function compositionSelectionChanged(start:int, end:int):void {
        stub_method("flash.system.IME", "compositionSelectionChanged");
    }
    public static function doConversion():void {
        stub_method("flash.system.IME", "doConversion");
    }
    public static function setCompositionString(composition:String):void {
        stub_method("flash.system.IME", "setCompositionString");
    }
}
}
