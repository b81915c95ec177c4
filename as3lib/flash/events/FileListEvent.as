package flash.events {
public class FileListEvent extends Event {
    public static const DIRECTORY_LISTING:String = "directoryListing";
    public static const SELECT_MULTIPLE:String = "selectMultiple";
    public function FileListEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, files:Array = null) {
        super(type, bubbles, cancelable);
        this._files = files;
    }
    private var _files:Array;
    public function get files():Array { return this._files; }
    public function set files(value:Array):void { this._files = value; }
    override public function clone():Event {
        return new FileListEvent(this.type, this.bubbles, this.cancelable, this.files);
    }
    override public function toString():String {
        return this.formatToString("FileListEvent", "type", "bubbles", "cancelable", "eventPhase", "files");
    }
}
}
