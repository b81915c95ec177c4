package flash.desktop {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.display.NativeMenu;
import flash.display.NativeWindow;
import flash.events.EventDispatcher;
public final class NativeApplication extends EventDispatcher {
    public function NativeApplication() {
        super();
    }
    private static var _app:NativeApplication;
    public static function get nativeApplication():NativeApplication { return _app || (_app = new NativeApplication()); }
    public static function get supportsDefaultApplication():Boolean { return false; }
    public static function get supportsDockIcon():Boolean { return false; }
    public static function get supportsMenu():Boolean { return false; }
    public static function get supportsStartAtLogin():Boolean { return false; }
    public static function get supportsSystemTrayIcon():Boolean { return false; }
    public function get activeWindow():NativeWindow {
        stub_getter("flash.desktop.NativeApplication", "activeWindow");
        return null;
    }
    public function get applicationDescriptor():XML {
        stub_getter("flash.desktop.NativeApplication", "applicationDescriptor");
        return null;
    }
    public function get applicationID():String {
        stub_getter("flash.desktop.NativeApplication", "applicationID");
        return null;
    }
    public function get autoExit():Boolean {
        stub_getter("flash.desktop.NativeApplication", "autoExit");
        return false;
    }
    public function set autoExit(value:Boolean):void {
        stub_setter("flash.desktop.NativeApplication", "autoExit");
    }
    public function get icon():InteractiveIcon {
        stub_getter("flash.desktop.NativeApplication", "icon");
        return null;
    }
    public function get idleThreshold():int {
        stub_getter("flash.desktop.NativeApplication", "idleThreshold");
        return 0;
    }
    public function set idleThreshold(value:int):void {
        stub_setter("flash.desktop.NativeApplication", "idleThreshold");
    }
    public function get menu():NativeMenu {
        stub_getter("flash.desktop.NativeApplication", "menu");
        return null;
    }
    public function set menu(value:NativeMenu):void {
        stub_setter("flash.desktop.NativeApplication", "menu");
    }
    public function get openedWindows():Array {
        stub_getter("flash.desktop.NativeApplication", "openedWindows");
        return [];
    }
    public function get publisherID():String {
        stub_getter("flash.desktop.NativeApplication", "publisherID");
        return null;
    }
    public function get runtimePatchLevel():uint {
        stub_getter("flash.desktop.NativeApplication", "runtimePatchLevel");
        return 0;
    }
    public function get runtimeVersion():String {
        stub_getter("flash.desktop.NativeApplication", "runtimeVersion");
        return null;
    }
    public function get startAtLogin():Boolean {
        stub_getter("flash.desktop.NativeApplication", "startAtLogin");
        return false;
    }
    public function set startAtLogin(value:Boolean):void {
        stub_setter("flash.desktop.NativeApplication", "startAtLogin");
    }
    public function get systemIdleMode():String {
        stub_getter("flash.desktop.NativeApplication", "systemIdleMode");
        return null;
    }
    public function set systemIdleMode(value:String):void {
        stub_setter("flash.desktop.NativeApplication", "systemIdleMode");
    }
    public function get timeSinceLastUserInput():int {
        stub_getter("flash.desktop.NativeApplication", "timeSinceLastUserInput");
        return 0;
    }
    public function get executeInBackground():Boolean {
        stub_getter("flash.desktop.NativeApplication", "executeInBackground");
        return false;
    }
    public function set executeInBackground(value:Boolean):void {
        stub_setter("flash.desktop.NativeApplication", "executeInBackground");
    }
    public function activate(window:NativeWindow = null):void {
        stub_method("flash.desktop.NativeApplication", "activate");
    }
    public function clear():Boolean {
        stub_method("flash.desktop.NativeApplication", "clear");
        return false;
    }
    public function copy():Boolean {
        stub_method("flash.desktop.NativeApplication", "copy");
        return false;
    }
    public function cut():Boolean {
        stub_method("flash.desktop.NativeApplication", "cut");
        return false;
    }
    public function exit(errorCode:int = 0):void {
        stub_method("flash.desktop.NativeApplication", "exit");
    }
    public function getDefaultApplication(extension:String):String {
        stub_method("flash.desktop.NativeApplication", "getDefaultApplication");
        return null;
    }
    public function isSetAsDefaultApplication(extension:String):Boolean {
        stub_method("flash.desktop.NativeApplication", "isSetAsDefaultApplication");
        return false;
    }
    public function paste():Boolean {
        stub_method("flash.desktop.NativeApplication", "paste");
        return false;
    }
    public function removeAsDefaultApplication(extension:String):void {
        stub_method("flash.desktop.NativeApplication", "removeAsDefaultApplication");
    }
    public function selectAll():Boolean {
        stub_method("flash.desktop.NativeApplication", "selectAll");
        return false;
    }
    public function setAsDefaultApplication(extension:String):void {
        stub_method("flash.desktop.NativeApplication", "setAsDefaultApplication");
    }
}
}
