package flash.filesystem {
import __pennon__.stub_constructor;
import __pennon__.stub_getter;
import __pennon__.stub_method;
import flash.desktop.Icon;
import flash.net.FileReference;
public class File extends FileReference {
    public function File(path:String = null) {
        super();
        stub_constructor("flash.filesystem.File");
    }
    public static function get applicationDirectory():File {
        stub_getter("flash.filesystem.File", "applicationDirectory");
        return null;
    }
    public static function get applicationStorageDirectory():File {
        stub_getter("flash.filesystem.File", "applicationStorageDirectory");
        return null;
    }
    public static function get cacheDirectory():File {
        stub_getter("flash.filesystem.File", "cacheDirectory");
        return null;
    }
    public static function get desktopDirectory():File {
        stub_getter("flash.filesystem.File", "desktopDirectory");
        return null;
    }
    public static function get documentsDirectory():File {
        stub_getter("flash.filesystem.File", "documentsDirectory");
        return null;
    }
    public static function get userDirectory():File {
        stub_getter("flash.filesystem.File", "userDirectory");
        return null;
    }
    public static function get lineEnding():String { return "\n"; }
    public static function get separator():String { return "/"; }
    public static function get systemCharset():String { return "utf-8"; }
    public static function get permissionStatus():String { return "unknown"; }
    public static function createTempDirectory():File {
        stub_method("flash.filesystem.File", "createTempDirectory");
        return null;
    }
    public static function createTempFile():File {
        stub_method("flash.filesystem.File", "createTempFile");
        return null;
    }
    public static function getRootDirectories():Array {
        stub_method("flash.filesystem.File", "getRootDirectories");
        return [];
    }
    private var _exists:Boolean = false;
    public function get exists():Boolean { return this._exists; }
    public function get icon():Icon {
        stub_getter("flash.filesystem.File", "icon");
        return null;
    }
    private var _isDirectory:Boolean = false;
    public function get isDirectory():Boolean { return this._isDirectory; }
    private var _isHidden:Boolean = false;
    public function get isHidden():Boolean { return this._isHidden; }
    private var _isPackage:Boolean = false;
    public function get isPackage():Boolean { return this._isPackage; }
    private var _isSymbolicLink:Boolean = false;
    public function get isSymbolicLink():Boolean { return this._isSymbolicLink; }
    private var _nativePath:String;
    public function get nativePath():String { return this._nativePath; }
    public function set nativePath(value:String):void { this._nativePath = value; }
    private var _parent:File;
    public function get parent():File { return this._parent; }
    public function get spaceAvailable():Number {
        stub_getter("flash.filesystem.File", "spaceAvailable");
        return 0;
    }
    private var _url:String;
    public function get url():String { return this._url; }
    public function set url(value:String):void { this._url = value; }
    private var _downloaded:Boolean = false;
    public function get downloaded():Boolean { return this._downloaded; }
    public function set downloaded(value:Boolean):void { this._downloaded = value; }
    private var _preventBackup:Boolean = false;
    public function get preventBackup():Boolean { return this._preventBackup; }
    public function set preventBackup(value:Boolean):void { this._preventBackup = value; }
    public function browseForDirectory(title:String):void {
        stub_method("flash.filesystem.File", "browseForDirectory");
    }
    public function browseForOpen(title:String, typeFilter:Array = null):void {
        stub_method("flash.filesystem.File", "browseForOpen");
    }
    public function browseForOpenMultiple(title:String, typeFilter:Array = null):void {
        stub_method("flash.filesystem.File", "browseForOpenMultiple");
    }
    public function browseForSave(title:String):void {
        stub_method("flash.filesystem.File", "browseForSave");
    }
    public function canonicalize():void {}
    public function clone():File { return new File(this._nativePath); }
    public function copyTo(newLocation:FileReference, overwrite:Boolean = false):void {
        stub_method("flash.filesystem.File", "copyTo");
    }
    public function copyToAsync(newLocation:FileReference, overwrite:Boolean = false):void {
        stub_method("flash.filesystem.File", "copyToAsync");
    }
    public function createDirectory():void {
        stub_method("flash.filesystem.File", "createDirectory");
    }
    public function deleteDirectory(deleteDirectoryContents:Boolean = false):void {
        stub_method("flash.filesystem.File", "deleteDirectory");
    }
    public function deleteDirectoryAsync(deleteDirectoryContents:Boolean = false):void {
        stub_method("flash.filesystem.File", "deleteDirectoryAsync");
    }
    public function deleteFile():void {
        stub_method("flash.filesystem.File", "deleteFile");
    }
    public function deleteFileAsync():void {
        stub_method("flash.filesystem.File", "deleteFileAsync");
    }
    public function getDirectoryListing():Array {
        stub_method("flash.filesystem.File", "getDirectoryListing");
        return [];
    }
    public function getDirectoryListingAsync():void {
        stub_method("flash.filesystem.File", "getDirectoryListingAsync");
    }
    public function getRelativePath(ref:FileReference, useDotDot:Boolean = false):String {
        stub_method("flash.filesystem.File", "getRelativePath");
        return null;
    }
    public function moveTo(newLocation:FileReference, overwrite:Boolean = false):void {
        stub_method("flash.filesystem.File", "moveTo");
    }
    public function moveToAsync(newLocation:FileReference, overwrite:Boolean = false):void {
        stub_method("flash.filesystem.File", "moveToAsync");
    }
    public function moveToTrash():void {
        stub_method("flash.filesystem.File", "moveToTrash");
    }
    public function moveToTrashAsync():void {
        stub_method("flash.filesystem.File", "moveToTrashAsync");
    }
    public function openWithDefaultApplication():void {
        stub_method("flash.filesystem.File", "openWithDefaultApplication");
    }
    public function resolvePath(path:String):File {
        stub_method("flash.filesystem.File", "resolvePath");
        return null;
    }
    public override function requestPermission():void {
        stub_method("flash.filesystem.File", "requestPermission");
    }
}
}
