package flash.utils {
import flash.events.EventDispatcher;
import flash.events.TimerEvent;
public class Timer extends EventDispatcher {
    private var _currentCount:int = 0;
    private var _repeatCount:int;
    private var _delay:Number;
    private var _timerId:int = -1;
    private var _onUpdateClosure:Function;
    public function Timer(delay:Number, repeatCount:int = 0) {
        super();
        if (!(delay >= 0) || delay == Infinity) Error.throwError(RangeError, 2066);
        this._delay = delay;
        this._repeatCount = repeatCount;
        this._onUpdateClosure = this.onUpdate;
    }
    // The player's timer table calls this each time the timer is due; true
    // takes the timer out of the table.
    private function onUpdate():Boolean {
        this._currentCount++;
        this.dispatchEvent(new TimerEvent(TimerEvent.TIMER, false, false));
        if (this._repeatCount != 0 && this._currentCount >= this._repeatCount) {
            this._timerId = -1;
            this.dispatchEvent(new TimerEvent(TimerEvent.TIMER_COMPLETE, false, false));
            return true;
        }
        return false;
    }
    public function get currentCount():int {
        return this._currentCount;
    }
    public function get running():Boolean {
        return this._timerId != -1;
    }
    public function get delay():Number {
        return this._delay;
    }
    public function set delay(value:Number):void {
        if (!(value >= 0) || value == Infinity) Error.throwError(RangeError, 2066);
        this._delay = value;
        if (this._timerId != -1) this.updateDelay();
    }
    public function get repeatCount():int {
        return this._repeatCount;
    }
    public function set repeatCount(value:int):void {
        this._repeatCount = value;
        if (value != 0 && value <= this._currentCount) this.stop();
    }
    public function reset():void {
        this._currentCount = 0;
        this.stop();
    }
    public function start():void {
        if (this._timerId != -1) return;
        this._timerId = this.schedule(this._delay, this._onUpdateClosure);
    }
    public function stop():void {
        if (this._timerId == -1) return;
        this.unschedule(this._timerId);
        this._timerId = -1;
    }
    private function updateDelay():void {
        if (this._timerId != -1) this.reschedule(this._timerId, this._delay);
    }
    // The table's id of a new repeating timer calling `closure` every `delay` ms.
    private native function schedule(delay:Number, closure:Function):int;
    private native function unschedule(id:int):void;
    private native function reschedule(id:int, delay:Number):void;
}
}
