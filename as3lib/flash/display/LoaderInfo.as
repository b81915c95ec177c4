package flash.display {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import flash.errors.IllegalOperationError;
import flash.events.Event;
import flash.events.EventDispatcher;
import flash.events.UncaughtErrorEvents;
import flash.system.ApplicationDomain;
import flash.utils.ByteArray;
public class LoaderInfo extends EventDispatcher {
    public native function get url():String;
    public native function get width():int;
    public native function get height():int;
    public native function get frameRate():Number;
    public native function get bytesLoaded():uint;
    public native function get bytesTotal():uint;
    public native function get content():DisplayObject;
    public native function get loader():Loader;
    public native function get parameters():Object;
    public native function get swfVersion():uint;
    public native function get actionScriptVersion():uint;
    public native function get uncaughtErrorEvents():UncaughtErrorEvents;
    public native function get contentType():String;
    public native function get loaderURL():String;
    public native function get sharedEvents():EventDispatcher;
    public native function get isURLInaccessible():Boolean;
    public native function get sameDomain():Boolean;
    public native function get parentAllowsChild():Boolean;
    public native function get childAllowsParent():Boolean;
    // The natives answer untyped: the compiler drops the package of a native
    // getter's class-typed result.
    private native function bytesNative():Object;
    private native function domainNative():Object;
    public function get bytes():ByteArray {
        return this.bytesNative() as ByteArray;
    }
    public function get applicationDomain():ApplicationDomain {
        return this.domainNative() as ApplicationDomain;
    }
    public function get parentSandboxBridge():Object {
        stub_getter("flash.display.LoaderInfo", "parentSandboxBridge");
        return null;
    }
    public function set parentSandboxBridge(v:Object):void {
        stub_method("flash.display.LoaderInfo", "parentSandboxBridge");
    }
    public function get childSandboxBridge():Object {
        stub_getter("flash.display.LoaderInfo", "childSandboxBridge");
        return null;
    }
    public function set childSandboxBridge(v:Object):void {
        stub_method("flash.display.LoaderInfo", "childSandboxBridge");
    }
    public static function getLoaderInfoByDefinition(object:Object):LoaderInfo {
        stub_method("flash.display.LoaderInfo", "getLoaderInfoByDefinition");
        return null;
    }
    override public function dispatchEvent(event:Event):Boolean {
        throw new IllegalOperationError("Error #2118: The LoaderInfo class does not implement this method.", 2118);
    }
}
}
