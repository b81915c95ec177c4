package flash.events {
import flash.display.InteractiveObject;
// "menuSelect" to a menu as it opens, "menuItemSelect" to a chosen item.
public class ContextMenuEvent extends Event {
    public static const MENU_ITEM_SELECT:String = "menuItemSelect";
    public static const MENU_SELECT:String = "menuSelect";
    private var _mouseTarget:InteractiveObject;
    private var _contextMenuOwner:InteractiveObject;
    private var _isMouseTargetInaccessible:Boolean = false;
    public function ContextMenuEvent(type:String, bubbles:Boolean = false, cancelable:Boolean = false, mouseTarget:InteractiveObject = null, contextMenuOwner:InteractiveObject = null) {
        super(type, bubbles, cancelable);
        this._mouseTarget = mouseTarget;
        this._contextMenuOwner = contextMenuOwner;
    }
    public function get mouseTarget():InteractiveObject { return this._mouseTarget; }
    public function set mouseTarget(v:InteractiveObject):void { this._mouseTarget = v; }
    public function get contextMenuOwner():InteractiveObject { return this._contextMenuOwner; }
    public function set contextMenuOwner(v:InteractiveObject):void { this._contextMenuOwner = v; }
    public function get isMouseTargetInaccessible():Boolean { return this._isMouseTargetInaccessible; }
    public function set isMouseTargetInaccessible(v:Boolean):void { this._isMouseTargetInaccessible = v; }
    override public function clone():Event {
        var e:ContextMenuEvent = new ContextMenuEvent(this.type, this.bubbles, this.cancelable, this._mouseTarget, this._contextMenuOwner);
        e._isMouseTargetInaccessible = this._isMouseTargetInaccessible;
        return e;
    }
}
}
