package flash.net {
import __pennon__.stub_method;
import flash.events.EventDispatcher;
public class URLLoader extends EventDispatcher {
    // The load fills these by number, after EventDispatcher's two slots:
    // data 2, dataFormat 3, bytesLoaded 4, bytesTotal 5.
    public var data:*;
    public var dataFormat:String = "text";
    public var bytesLoaded:uint = 0;
    public var bytesTotal:uint = 0;
    public function URLLoader(request:URLRequest = null) {
        super();
        if (request != null) this.load(request);
    }
    public native function load(request:URLRequest):void;
    public function close():void {
        stub_method("flash.net.URLLoader", "close");
    }
}
}
