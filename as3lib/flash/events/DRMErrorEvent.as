package flash.events {
import flash.net.drm.DRMContentData;
public class DRMErrorEvent extends ErrorEvent {
    public static const DRM_ERROR:String = "drmError";
    public static const DRM_LOAD_DEVICEID_ERROR:String = "drmLoadDeviceIdError";
    public function DRMErrorEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, text:String = "", errorID:int = 0, subErrorID:int = 0, contentData:DRMContentData = null, systemUpdateNeeded:Boolean = false, drmUpdateNeeded:Boolean = false) {
        super(type, bubbles, cancelable, text, errorID);
        this._subErrorID = subErrorID;
        this._contentData = contentData;
        this._systemUpdateNeeded = systemUpdateNeeded;
        this._drmUpdateNeeded = drmUpdateNeeded;
    }
    private var _subErrorID:int;
    public function get subErrorID():int { return this._subErrorID; }
    private var _contentData:DRMContentData;
    public function get contentData():DRMContentData { return this._contentData; }
    public function set contentData(value:DRMContentData):void { this._contentData = value; }
    private var _systemUpdateNeeded:Boolean;
    public function get systemUpdateNeeded():Boolean { return this._systemUpdateNeeded; }
    private var _drmUpdateNeeded:Boolean;
    public function get drmUpdateNeeded():Boolean { return this._drmUpdateNeeded; }
    override public function clone():Event {
        return new DRMErrorEvent(this.type, this.bubbles, this.cancelable, this.text, this.errorID, this.subErrorID, this.contentData, this.systemUpdateNeeded, this.drmUpdateNeeded);
    }
    override public function toString():String {
        return this.formatToString("DRMErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "errorID", "subErrorID", "contentData", "systemUpdateNeeded", "drmUpdateNeeded");
    }
}
}
