package flash.events {
import flash.net.drm.DRMContentData;
public class DRMMetadataEvent extends Event {
    public static const DRM_METADATA:String = "drmMetadata";
    public function DRMMetadataEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, drmMetadata:DRMContentData = null, timestamp:Number = 0) {
        super(type, bubbles, cancelable);
        this._drmMetadata = drmMetadata;
        this._timestamp = timestamp;
    }
    private var _drmMetadata:DRMContentData;
    public function get drmMetadata():DRMContentData { return this._drmMetadata; }
    private var _timestamp:Number;
    public function get timestamp():Number { return this._timestamp; }
    override public function clone():Event {
        return new DRMMetadataEvent(this.type, this.bubbles, this.cancelable, this.drmMetadata, this.timestamp);
    }
    override public function toString():String {
        return this.formatToString("DRMMetadataEvent", "type", "bubbles", "cancelable", "eventPhase", "drmMetadata", "timestamp");
    }
}
}
