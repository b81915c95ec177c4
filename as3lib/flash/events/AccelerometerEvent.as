package flash.events {
public class AccelerometerEvent extends Event {
    public static const UPDATE:String = "update";
    public function AccelerometerEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, timestamp:Number = 0, accelerationX:Number = 0, accelerationY:Number = 0, accelerationZ:Number = 0) {
        super(type, bubbles, cancelable);
        this._timestamp = timestamp;
        this._accelerationX = accelerationX;
        this._accelerationY = accelerationY;
        this._accelerationZ = accelerationZ;
    }
    private var _timestamp:Number;
    public function get timestamp():Number { return this._timestamp; }
    public function set timestamp(value:Number):void { this._timestamp = value; }
    private var _accelerationX:Number;
    public function get accelerationX():Number { return this._accelerationX; }
    public function set accelerationX(value:Number):void { this._accelerationX = value; }
    private var _accelerationY:Number;
    public function get accelerationY():Number { return this._accelerationY; }
    public function set accelerationY(value:Number):void { this._accelerationY = value; }
    private var _accelerationZ:Number;
    public function get accelerationZ():Number { return this._accelerationZ; }
    public function set accelerationZ(value:Number):void { this._accelerationZ = value; }
    override public function clone():Event {
        return new AccelerometerEvent(this.type, this.bubbles, this.cancelable, this.timestamp, this.accelerationX, this.accelerationY, this.accelerationZ);
    }
    override public function toString():String {
        return this.formatToString("AccelerometerEvent", "type", "bubbles", "cancelable", "eventPhase", "timestamp", "accelerationX", "accelerationY", "accelerationZ");
    }
}
}
