package flash.concurrent {
public final class Condition {
    public function Condition(mutex:Mutex) {
        if (mutex == null) throw new ArgumentError("Error #2007: Parameter mutex must be non-null.", 2007); this._mutex = mutex;
    }
    private var _mutex:Mutex;
    public function get mutex():Mutex { return this._mutex; }
    public static function get isSupported():Boolean { return false; }
    public function notify():void {}
    public function notifyAll():void {}
    public function wait(timeout:Number = -1):Boolean { return false; }
}
}
