package flash.events {
import flash.filesystem.File;
import flash.filesystem.StorageVolume;
public class StorageVolumeChangeEvent extends Event {
    public static const STORAGE_VOLUME_MOUNT:String = "storageVolumeMount";
    public static const STORAGE_VOLUME_UNMOUNT:String = "storageVolumeUnmount";
    public function StorageVolumeChangeEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, rootDirectory:File = null, storageVolume:StorageVolume = null) {
        super(type, bubbles, cancelable);
        this._rootDirectory = rootDirectory;
        this._storageVolume = storageVolume;
    }
    private var _rootDirectory:File;
    public function get rootDirectory():File { return this._rootDirectory; }
    private var _storageVolume:StorageVolume;
    public function get storageVolume():StorageVolume { return this._storageVolume; }
    override public function clone():Event {
        return new StorageVolumeChangeEvent(this.type, this.bubbles, this.cancelable, this.rootDirectory, this.storageVolume);
    }
    override public function toString():String {
        return this.formatToString("StorageVolumeChangeEvent", "type", "bubbles", "cancelable", "eventPhase", "rootDirectory", "storageVolume");
    }
}
}
