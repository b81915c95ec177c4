package flash.ui {
import flash.display.NativeMenuItem;
// A movie's own menu entry; the player reads its fields directly when the
// menu opens and sends it "menuItemSelect" when it is chosen.
public final class ContextMenuItem extends NativeMenuItem {
    private var _caption:String;
    private var _separatorBefore:Boolean;
    private var _visible:Boolean;
    public function ContextMenuItem(caption:String, separatorBefore:Boolean = false, enabled:Boolean = true, visible:Boolean = true) {
        super();
        this._caption = caption;
        this._separatorBefore = separatorBefore;
        this._visible = visible;
        this.enabled = enabled;
    }
    public function get caption():String { return this._caption; }
    public function set caption(v:String):void { this._caption = v; }
    public function get separatorBefore():Boolean { return this._separatorBefore; }
    public function set separatorBefore(v:Boolean):void { this._separatorBefore = v; }
    public function get visible():Boolean { return this._visible; }
    public function set visible(v:Boolean):void { this._visible = v; }
    public function clone():ContextMenuItem {
        return new ContextMenuItem(this._caption, this._separatorBefore, this.enabled, this._visible);
    }
}
}
