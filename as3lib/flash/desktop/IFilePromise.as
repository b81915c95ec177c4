package flash.desktop {
import flash.events.ErrorEvent;
import flash.filesystem.File;
import flash.utils.IDataInput;
public interface IFilePromise {
    function get file():File;
    function get isAsync():Boolean;
    function get relativePath():String;
    function close():void;
    function open():IDataInput;
    function reportError(e:ErrorEvent):void;
}
}
