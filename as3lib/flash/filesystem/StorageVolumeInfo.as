package flash.filesystem {
import flash.events.EventDispatcher;
public final class StorageVolumeInfo extends EventDispatcher {
    public function StorageVolumeInfo() {
        super();
    }
    private static var _info:StorageVolumeInfo;
    public static function get isSupported():Boolean { return false; }
    public static function get storageVolumeInfo():StorageVolumeInfo { return _info || (_info = new StorageVolumeInfo()); }
    public function getStorageVolumes():Vector.<StorageVolume> { return new Vector.<StorageVolume>(); }
}
}
