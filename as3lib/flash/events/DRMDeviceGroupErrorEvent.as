package flash.events {
import flash.net.drm.DRMDeviceGroup;
public class DRMDeviceGroupErrorEvent extends ErrorEvent {
    public static const ADD_TO_DEVICE_GROUP_ERROR:String = "addToDeviceGroupError";
    public static const REMOVE_FROM_DEVICE_GROUP_ERROR:String = "removeFromDeviceGroupError";
    public function DRMDeviceGroupErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", errorID:int = 0, subErrorID:int = 0, deviceGroup:DRMDeviceGroup = null, systemUpdateNeeded:Boolean = false, drmUpdateNeeded:Boolean = false) {
        super(type, bubbles, cancelable, text, errorID);
        this._subErrorID = subErrorID;
        this._deviceGroup = deviceGroup;
        this._systemUpdateNeeded = systemUpdateNeeded;
        this._drmUpdateNeeded = drmUpdateNeeded;
    }
    private var _subErrorID:int;
    public function get subErrorID():int { return this._subErrorID; }
    public function set subErrorID(value:int):void { this._subErrorID = value; }
    private var _deviceGroup:DRMDeviceGroup;
    public function get deviceGroup():DRMDeviceGroup { return this._deviceGroup; }
    public function set deviceGroup(value:DRMDeviceGroup):void { this._deviceGroup = value; }
    private var _systemUpdateNeeded:Boolean;
    public function get systemUpdateNeeded():Boolean { return this._systemUpdateNeeded; }
    public function set systemUpdateNeeded(value:Boolean):void { this._systemUpdateNeeded = value; }
    private var _drmUpdateNeeded:Boolean;
    public function get drmUpdateNeeded():Boolean { return this._drmUpdateNeeded; }
    public function set drmUpdateNeeded(value:Boolean):void { this._drmUpdateNeeded = value; }
    override public function clone():Event {
        return new DRMDeviceGroupErrorEvent(this.type, this.bubbles, this.cancelable, this.text, this.errorID, this.subErrorID, this.deviceGroup, this.systemUpdateNeeded, this.drmUpdateNeeded);
    }
    override public function toString():String {
        return this.formatToString("DRMDeviceGroupErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "errorID", "subErrorID", "deviceGroup", "systemUpdateNeeded", "drmUpdateNeeded");
    }
}
}
