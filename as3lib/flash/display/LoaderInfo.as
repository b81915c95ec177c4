package flash.display {
import flash.events.EventDispatcher;
import flash.events.UncaughtErrorEvents;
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
}
}
