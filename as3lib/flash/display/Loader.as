package flash.display {
public class Loader extends DisplayObjectContainer {
    public native function get content():DisplayObject;
    public native function get contentLoaderInfo():LoaderInfo;
    public native function unload():void;
    public native function close():void;
}
}
