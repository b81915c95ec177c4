package flash.ui {
import flash.events.EventDispatcher;
// Slots after the dispatcher's two: 2 device, 3 id, 4 minimum, 5 maximum, 6 value.
public class GameInputControl extends EventDispatcher {
    private var _device:GameInputDevice;
    private var _id:String;
    private var _minValue:Number = 0;
    private var _maxValue:Number = 0;
    private var _value:Number = 0;
    public function GameInputControl() {
        super();
    }
    public function get device():GameInputDevice {
        return this._device;
    }
    public function get id():String {
        return this._id;
    }
    public function get minValue():Number {
        return this._minValue;
    }
    public function get maxValue():Number {
        return this._maxValue;
    }
    public function get value():Number {
        return this._value;
    }
}
}
