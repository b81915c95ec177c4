package flash.events {
public class HTMLUncaughtScriptExceptionEvent extends Event {
    public static const UNCAUGHT_SCRIPT_EXCEPTION:String = "uncaughtScriptException";
    public function HTMLUncaughtScriptExceptionEvent(exceptionValue:*) {
        super("uncaughtScriptException", false, true);
        this._exceptionValue = exceptionValue;
    }
    private var _exceptionValue:*;
    public function get exceptionValue():* { return this._exceptionValue; }
    public function set exceptionValue(value:*):void { this._exceptionValue = value; }
    private var _stackTrace:Array;
    public function get stackTrace():Array { return this._stackTrace; }
    public function set stackTrace(value:Array):void { this._stackTrace = value; }
    public override function clone():Event {var e:HTMLUncaughtScriptExceptionEvent = new HTMLUncaughtScriptExceptionEvent(this._exceptionValue); e.stackTrace = this._stackTrace; return e;}
}
}
