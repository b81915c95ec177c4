package flash.display {
import __pennon__.stub_constructor;
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.events.EventDispatcher;
import flash.geom.Point;
import flash.geom.Rectangle;
public class NativeWindow extends EventDispatcher {
    public function NativeWindow(initOptions:NativeWindowInitOptions) {
        super();
        stub_constructor("flash.display.NativeWindow");
    }
    public static function get isSupported():Boolean { return false; }
    public static function get supportsMenu():Boolean { return false; }
    public static function get supportsNotification():Boolean { return false; }
    public static function get supportsTransparency():Boolean { return false; }
    public static function get systemMaxSize():Point { return new Point(0, 0); }
    public static function get systemMinSize():Point { return new Point(0, 0); }
    public function get active():Boolean { return false; }
    public function get alwaysInFront():Boolean {
        stub_getter("flash.display.NativeWindow", "alwaysInFront");
        return false;
    }
    public function set alwaysInFront(value:Boolean):void {
        stub_setter("flash.display.NativeWindow", "alwaysInFront");
    }
    public function get bounds():Rectangle {
        stub_getter("flash.display.NativeWindow", "bounds");
        return null;
    }
    public function set bounds(value:Rectangle):void {
        stub_setter("flash.display.NativeWindow", "bounds");
    }
    public function get closed():Boolean { return true; }
    public function get displayState():String { return "normal"; }
    public function get height():Number {
        stub_getter("flash.display.NativeWindow", "height");
        return 0;
    }
    public function set height(value:Number):void {
        stub_setter("flash.display.NativeWindow", "height");
    }
    public function get maximizable():Boolean { return false; }
    public function get maxSize():Point {
        stub_getter("flash.display.NativeWindow", "maxSize");
        return null;
    }
    public function set maxSize(value:Point):void {
        stub_setter("flash.display.NativeWindow", "maxSize");
    }
    public function get menu():NativeMenu {
        stub_getter("flash.display.NativeWindow", "menu");
        return null;
    }
    public function set menu(value:NativeMenu):void {
        stub_setter("flash.display.NativeWindow", "menu");
    }
    public function get minimizable():Boolean { return false; }
    public function get minSize():Point {
        stub_getter("flash.display.NativeWindow", "minSize");
        return null;
    }
    public function set minSize(value:Point):void {
        stub_setter("flash.display.NativeWindow", "minSize");
    }
    public function get owner():NativeWindow { return null; }
    public function get renderMode():String { return "auto"; }
    public function get resizable():Boolean { return false; }
    public function get stage():Stage { return null; }
    public function get systemChrome():String { return "standard"; }
    public function get title():String {
        stub_getter("flash.display.NativeWindow", "title");
        return null;
    }
    public function set title(value:String):void {
        stub_setter("flash.display.NativeWindow", "title");
    }
    public function get transparent():Boolean { return false; }
    public function get type():String { return "normal"; }
    public function get visible():Boolean {
        stub_getter("flash.display.NativeWindow", "visible");
        return false;
    }
    public function set visible(value:Boolean):void {
        stub_setter("flash.display.NativeWindow", "visible");
    }
    public function get width():Number {
        stub_getter("flash.display.NativeWindow", "width");
        return 0;
    }
    public function set width(value:Number):void {
        stub_setter("flash.display.NativeWindow", "width");
    }
    public function get x():Number {
        stub_getter("flash.display.NativeWindow", "x");
        return 0;
    }
    public function set x(value:Number):void {
        stub_setter("flash.display.NativeWindow", "x");
    }
    public function get y():Number {
        stub_getter("flash.display.NativeWindow", "y");
        return 0;
    }
    public function set y(value:Number):void {
        stub_setter("flash.display.NativeWindow", "y");
    }
    public function activate():void {
        stub_method("flash.display.NativeWindow", "activate");
    }
    public function close():void {
        stub_method("flash.display.NativeWindow", "close");
    }
    public function globalToScreen(globalPoint:Point):Point {
        stub_method("flash.display.NativeWindow", "globalToScreen");
        return null;
    }
    public function listOwnedWindows():Vector.<NativeWindow> {
        stub_method("flash.display.NativeWindow", "listOwnedWindows");
        return new Vector.<NativeWindow>();
    }
    public function maximize():void {
        stub_method("flash.display.NativeWindow", "maximize");
    }
    public function minimize():void {
        stub_method("flash.display.NativeWindow", "minimize");
    }
    public function notifyUser(type:String):void {
        stub_method("flash.display.NativeWindow", "notifyUser");
    }
    public function orderInBackOf(window:NativeWindow):Boolean {
        stub_method("flash.display.NativeWindow", "orderInBackOf");
        return false;
    }
    public function orderInFrontOf(window:NativeWindow):Boolean {
        stub_method("flash.display.NativeWindow", "orderInFrontOf");
        return false;
    }
    public function orderToBack():Boolean {
        stub_method("flash.display.NativeWindow", "orderToBack");
        return false;
    }
    public function orderToFront():Boolean {
        stub_method("flash.display.NativeWindow", "orderToFront");
        return false;
    }
    public function restore():void {
        stub_method("flash.display.NativeWindow", "restore");
    }
    public function startMove():Boolean {
        stub_method("flash.display.NativeWindow", "startMove");
        return false;
    }
    public function startResize(edgeOrCorner:String = "BR"):Boolean {
        stub_method("flash.display.NativeWindow", "startResize");
        return false;
    }
}
}
