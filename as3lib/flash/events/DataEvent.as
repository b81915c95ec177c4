package flash.events {
public class DataEvent extends TextEvent {
    public static const DATA:String = "data";
    public static const UPLOAD_COMPLETE_DATA:String = "uploadCompleteData";
    private var _data:String;
    public function DataEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, data:String = "") {
        super(type, bubbles, cancelable);
        this._data = data;
    }
    public function get data():String { return this._data; }
    public function set data(value:String):void { this._data = value; }
    override public function clone():Event {
        return new DataEvent(this.type, this.bubbles, this.cancelable, this._data);
    }
    override public function toString():String {
        return this.formatToString("DataEvent", "type", "bubbles", "cancelable", "eventPhase", "data");
    }
}
}
