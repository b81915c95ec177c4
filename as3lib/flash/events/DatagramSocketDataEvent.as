package flash.events {
import flash.utils.ByteArray;
public class DatagramSocketDataEvent extends Event {
    public static const DATA:String = "data";
    public function DatagramSocketDataEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, srcAddress:String = "", srcPort:int = 0, dstAddress:String = "", dstPort:int = 0, data:ByteArray = null) {
        super(type, bubbles, cancelable);
        this._srcAddress = srcAddress;
        this._srcPort = srcPort;
        this._dstAddress = dstAddress;
        this._dstPort = dstPort;
        this._data = data;
    }
    private var _srcAddress:String;
    public function get srcAddress():String { return this._srcAddress; }
    public function set srcAddress(value:String):void { this._srcAddress = value; }
    private var _srcPort:int;
    public function get srcPort():int { return this._srcPort; }
    public function set srcPort(value:int):void { this._srcPort = value; }
    private var _dstAddress:String;
    public function get dstAddress():String { return this._dstAddress; }
    public function set dstAddress(value:String):void { this._dstAddress = value; }
    private var _dstPort:int;
    public function get dstPort():int { return this._dstPort; }
    public function set dstPort(value:int):void { this._dstPort = value; }
    private var _data:ByteArray;
    public function get data():ByteArray { return this._data; }
    public function set data(value:ByteArray):void { this._data = value; }
    override public function clone():Event {
        return new DatagramSocketDataEvent(this.type, this.bubbles, this.cancelable, this.srcAddress, this.srcPort, this.dstAddress, this.dstPort, this.data);
    }
    override public function toString():String {
        return this.formatToString("DatagramSocketDataEvent", "type", "bubbles", "cancelable", "eventPhase", "srcAddress", "srcPort", "dstAddress", "dstPort", "data");
    }
}
}
