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
    // The cache: at most _sampleCount samples of the controls named, oldest first.
    private var _sampleCount:int = 0;
    private var _sampleIds:Vector.<String>;
    private var _samples:Array = [];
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
        if (this._removed) return;
        this._sampleCount = numSamples < 0 ? 0 : numSamples;
        this._sampleIds = controls == null ? new Vector.<String>() : controls.concat();
        this._samples = [];
        this._cachingSamples = true;
    }
    // Called by the player once a frame while caching: one sample of the
    // named controls' values (NaN for a name of no control).
    internal function cacheSamples():void {
        var sample:Array = [];
        for (var i:int = 0; i < this._sampleIds.length; i++) {
            var value:Number = NaN;
            for (var j:int = 0; j < this.numControls; j++) {
                var c:GameInputControl = this._controls[j];
                if (c.id == this._sampleIds[i]) {
                    value = c.value;
                    break;
                }
            }
            sample[sample.length] = value;
        }
        var kept:Array = [];
        for (var k:int = this._samples.length + 1 - this._sampleCount; k < this._samples.length; k++)
            if (k >= 0) kept[kept.length] = this._samples[k];
        if (this._sampleCount > 0) kept[kept.length] = sample;
        this._samples = kept;
    }
    public function stopCachingSamples():void {
        this._cachingSamples = false;
    }
    // Writes the cached samples as doubles, control by control and sample by
    // sample, over the array's bytes or after them, and empties the cache.
    public function getCachedSamples(data:ByteArray, append:Boolean = false):int {
        if (data == null) Error.throwError(TypeError, 2007, "data");
        if (append) {
            data.position = data.length;
        } else {
            data.length = 0;
            data.position = 0;
        }
        var count:int = this._samples.length;
        for (var i:int = 0; i < count; i++) {
            var sample:Object = this._samples[i];
            for (var j:int = 0; j < sample.length; j++) data.writeDouble(sample[j]);
        }
        this._samples = [];
        return count;
    }
}
}
