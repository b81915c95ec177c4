package flash.display {
import flash.errors.IllegalOperationError;
import flash.events.UncaughtErrorEvents;
import flash.net.URLRequest;
import flash.system.LoaderContext;
import flash.utils.ByteArray;
public class Loader extends DisplayObjectContainer {
    // The allocator stores the LoaderInfo here before any constructor runs.
    private var _contentLoaderInfo:LoaderInfo;
    private var _uncaughtErrorEvents:UncaughtErrorEvents;
    public function Loader() {
        this._uncaughtErrorEvents = new UncaughtErrorEvents();
        super();
    }
    public function get content():DisplayObject {
        return this._contentLoaderInfo.content;
    }
    public function get contentLoaderInfo():LoaderInfo {
        return this._contentLoaderInfo;
    }
    public function get uncaughtErrorEvents():UncaughtErrorEvents {
        return this._uncaughtErrorEvents;
    }
    public native function load(request:URLRequest, context:LoaderContext = null):void;
    public native function loadBytes(bytes:ByteArray, context:LoaderContext = null):void;
    public native function unload():void;
    public native function unloadAndStop(gc:Boolean = true):void;
    public native function close():void;
    override public function addChild(child:DisplayObject):DisplayObject {
        throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
    override public function addChildAt(child:DisplayObject, index:int):DisplayObject {
        throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
    override public function removeChild(child:DisplayObject):DisplayObject {
        throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
    override public function removeChildAt(index:int):DisplayObject {
        throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
    override public function setChildIndex(child:DisplayObject, index:int):void {
        throw new IllegalOperationError("Error #2069: The Loader class does not implement this method.", 2069);
    }
}
}
