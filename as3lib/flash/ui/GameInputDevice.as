package flash.ui {
import flash.events.EventDispatcher;
import flash.utils.ByteArray;
// Slots after the dispatcher's two: 2 controls, 3 enabled, 4 removed,
// 5 sample interval, 6 caching samples, 7 id, 8 name.
public final class GameInputDevice extends EventDispatcher {
    public static const MAX_BUFFER_SIZE:int = 32000;
    private var _controls:Array;
    private var _enabled:Boolean = false;
    private var _removed:Boolean = false;
    private var _sampleInterval:int = 0;
    private var _cachingSamples:Boolean = false;
    private var _id:String;
    private var _name:String;
    public function GameInputDevice() {
        super();
    }
    public function get id():String {
        return this._id;
    }
    public function get name():String {
        return this._name;
    }
    public function get numControls():int {
        return this._controls == null ? 0 : this._controls.length;
    }
    public function getControlAt(i:int):GameInputControl {
        if (i < 0 || i >= this.numControls) throw new RangeError("Error #2006: The supplied index is out of bounds.", 2006);
        return this._controls[i];
    }
    public function get enabled():Boolean {
        return this._enabled;
    }
    public function set enabled(v:Boolean):void {
        if (this._removed) return;
        this._enabled = v;
    }
    public function get sampleInterval():int {
        return this._sampleInterval;
    }
    public function set sampleInterval(v:int):void {
        this._sampleInterval = v;
    }
    public function startCachingSamples(numSamples:int, controls:Vector.<String>):void {
        if (!this._removed) this._cachingSamples = true;
    }
    public function stopCachingSamples():void {
        this._cachingSamples = false;
    }
    public function getCachedSamples(data:ByteArray, append:Boolean = false):int {
        return 0;
    }
}
}
