package flash.net {
import flash.events.EventDispatcher;
public class LocalConnection extends EventDispatcher {
    public function LocalConnection() {
        super();
    }
    public static function get isSupported():Boolean { return true; }
    public native function connect(connectionName:String):void;
    public native function close():void;
    public native function send(connectionName:String, methodName:String, ...rest):void;
    public native function get domain():String;
    public native function get client():Object;
    public native function set client(value:Object):void;
    public function allowDomain(...domains):void {}
    public function allowInsecureDomain(...domains):void {}
    private static var _isPerUser:Boolean = false;
    public function get isPerUser():Boolean { return _isPerUser; }
    public function set isPerUser(value:Boolean):void { _isPerUser = value; }
}
}
