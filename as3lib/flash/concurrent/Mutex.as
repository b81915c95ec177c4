package flash.concurrent {
import flash.errors.IllegalOperationError;
public final class Mutex {
    public function Mutex() {
    }
    private var _locks:int = 0;
    public static function get isSupported():Boolean { return false; }
    public function lock():void { this._locks++; }
    public function tryLock():Boolean {this._locks++; return true;}
    public function unlock():void {if (this._locks == 0) throw new IllegalOperationError("Error #1517: The current worker does not own the mutex.", 1517); this._locks--;}
}
}
