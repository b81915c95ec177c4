package flash.desktop {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import flash.events.EventDispatcher;
import flash.utils.IDataInput;
import flash.utils.IDataOutput;
public class NativeProcess extends EventDispatcher {
    public function NativeProcess() {
        super();
    }
    public static function get isSupported():Boolean { return false; }
    public function get running():Boolean {
        stub_getter("flash.desktop.NativeProcess", "running");
        return false;
    }
    public function get standardError():IDataInput {
        stub_getter("flash.desktop.NativeProcess", "standardError");
        return null;
    }
    public function get standardInput():IDataOutput {
        stub_getter("flash.desktop.NativeProcess", "standardInput");
        return null;
    }
    public function get standardOutput():IDataInput {
        stub_getter("flash.desktop.NativeProcess", "standardOutput");
        return null;
    }
    public function closeInput():void {
        stub_method("flash.desktop.NativeProcess", "closeInput");
    }
    public function exit(force:Boolean = false):void {
        stub_method("flash.desktop.NativeProcess", "exit");
    }
    public function start(info:NativeProcessStartupInfo):void {
        stub_method("flash.desktop.NativeProcess", "start");
    }
}
}
