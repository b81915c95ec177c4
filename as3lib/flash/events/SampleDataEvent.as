package flash.events {
import flash.utils.ByteArray;
public class SampleDataEvent extends Event {
    public static const SAMPLE_DATA:String = "sampleData";
    public function SampleDataEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, position:Number = 0, data:ByteArray = null) {
        super(type, bubbles, cancelable);
        this._position = position;
        this._data = data;
    }
    private var _position:Number;
    public function get position():Number { return this._position; }
    public function set position(value:Number):void { this._position = value; }
    private var _data:ByteArray;
    public function get data():ByteArray { return this._data; }
    public function set data(value:ByteArray):void { this._data = value; }
    override public function clone():Event {
        return new SampleDataEvent(this.type, this.bubbles, this.cancelable, this.position, this.data);
    }
    override public function toString():String {
        return this.formatToString("SampleDataEvent", "type", "bubbles", "cancelable", "eventPhase", "position", "data");
    }
}
}
