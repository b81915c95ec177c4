package flash.net {
import __pennon__.stub_method;
import flash.events.EventDispatcher;
public class FileReferenceList extends EventDispatcher {
    public function FileReferenceList() {
        super();
    }
    private var _fileList:Array;
    public function get fileList():Array { return this._fileList; }
    public function browse(typeFilter:Array = null):Boolean {
        stub_method("flash.net.FileReferenceList", "browse");
        return false;
    }
}
}
