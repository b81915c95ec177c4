package flash.events {
public class PermissionEvent extends Event {
    public static const PERMISSION_STATUS:String = "permissionStatus";
    public function PermissionEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, status:String = null) {
        super(type, bubbles, cancelable);
        this._status = status;
    }
    private var _status:String;
    public function get status():String { return this._status; }
    override public function clone():Event {
        return new PermissionEvent(this.type, this.bubbles, this.cancelable, this.status);
    }
    override public function toString():String {
        return this.formatToString("PermissionEvent", "type", "bubbles", "cancelable", "eventPhase", "status");
    }
}
}
