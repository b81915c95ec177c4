package flash.filesystem {
public class StorageVolume {
    public function StorageVolume(init_rootDirPath:File, init_name:String, init_writable:Boolean, init_removable:Boolean, init_fileSysType:String, init_drive:String) {
        this._rootDirectory = init_rootDirPath; this._name = init_name; this._isWritable = init_writable; this._isRemovable = init_removable; this._fileSystemType = init_fileSysType; this._drive = init_drive;
    }
    private var _fileSystemType:String;
    public function get fileSystemType():String { return this._fileSystemType; }
    private var _isRemovable:Boolean;
    public function get isRemovable():Boolean { return this._isRemovable; }
    private var _isWritable:Boolean;
    public function get isWritable():Boolean { return this._isWritable; }
    private var _drive:String;
    public function get drive():String { return this._drive; }
    private var _name:String;
    public function get name():String { return this._name; }
    private var _rootDirectory:File;
    public function get rootDirectory():File { return this._rootDirectory; }
}
}
