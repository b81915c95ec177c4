package flash.display {
import flash.events.EventDispatcher;
// A menu entry's common state; the player reads `_enabled` directly.
public class NativeMenuItem extends EventDispatcher {
    private var _enabled:Boolean = true;
    private var _checked:Boolean = false;
    private var _label:String;
    private var _isSeparator:Boolean;
    private var _data:Object = null;
    public function NativeMenuItem(label:String = "", isSeparator:Boolean = false) {
        super();
        this._label = label;
        this._isSeparator = isSeparator;
    }
    public function get enabled():Boolean { return this._enabled; }
    public function set enabled(v:Boolean):void { this._enabled = v; }
    public function get checked():Boolean { return this._checked; }
    public function set checked(v:Boolean):void { this._checked = v; }
    public function get label():String { return this._label; }
    public function set label(v:String):void { this._label = v; }
    public function get isSeparator():Boolean { return this._isSeparator; }
    public function get data():Object { return this._data; }
    public function set data(v:Object):void { this._data = v; }
}
}
