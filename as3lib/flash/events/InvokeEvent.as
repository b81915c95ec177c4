package flash.events {
import flash.filesystem.File;
public class InvokeEvent extends Event {
    public static const INVOKE:String = "invoke";
    public function InvokeEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, currentDirectory:File = null, arguments:Array = null, reason:String = "standard") {
        super(type, bubbles, cancelable);
        this._currentDirectory = currentDirectory;
        this._arguments = arguments;
        this._reason = reason;
    }
    private var _currentDirectory:File;
    public function get currentDirectory():File { return this._currentDirectory; }
    private var _arguments:Array;
    public function get arguments():Array { return this._arguments; }
    private var _reason:String;
    public function get reason():String { return this._reason; }
    override public function clone():Event {
        return new InvokeEvent(this.type, this.bubbles, this.cancelable, this.currentDirectory, this.arguments, this.reason);
    }
    override public function toString():String {
        return this.formatToString("InvokeEvent", "type", "bubbles", "cancelable", "eventPhase", "currentDirectory", "arguments", "reason");
    }
}
}
