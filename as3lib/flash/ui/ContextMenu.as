package flash.ui {
import flash.display.NativeMenu;
// A movie's context menu; the player reads `_customItems` and
// `_builtInItems` directly when it opens and sends it "menuSelect".
public final class ContextMenu extends NativeMenu {
    private var _customItems:Array = [];
    private var _builtInItems:ContextMenuBuiltInItems = new ContextMenuBuiltInItems();
    private var _clipboardItems:ContextMenuClipboardItems = new ContextMenuClipboardItems();
    private var _clipboardMenu:Boolean = false;
    public function ContextMenu() {
        super();
    }
    public static function get isSupported():Boolean { return true; }
    public function get customItems():Array { return this._customItems; }
    public function set customItems(v:Array):void { this._customItems = v; }
    public function get builtInItems():ContextMenuBuiltInItems { return this._builtInItems; }
    public function set builtInItems(v:ContextMenuBuiltInItems):void { this._builtInItems = v; }
    public function get clipboardItems():ContextMenuClipboardItems { return this._clipboardItems; }
    public function set clipboardItems(v:ContextMenuClipboardItems):void { this._clipboardItems = v; }
    public function get clipboardMenu():Boolean { return this._clipboardMenu; }
    public function set clipboardMenu(v:Boolean):void { this._clipboardMenu = v; }
    public function hideBuiltInItems():void {
        var b:ContextMenuBuiltInItems = this._builtInItems;
        if (!b) return;
        b.print = false;
        b.quality = false;
        b.zoom = false;
        b.play = false;
        b.loop = false;
        b.rewind = false;
        b.forwardAndBack = false;
        b.save = false;
    }
    public function clone():ContextMenu {
        var c:ContextMenu = new ContextMenu();
        c._builtInItems = this._builtInItems ? this._builtInItems.clone() : null;
        c._clipboardItems = this._clipboardItems ? this._clipboardItems.clone() : null;
        c._clipboardMenu = this._clipboardMenu;
        var items:Array = [];
        if (this._customItems)
            for (var i:int = 0; i < this._customItems.length; i++) {
                var item:ContextMenuItem = this._customItems[i] as ContextMenuItem;
                items[i] = item ? item.clone() : this._customItems[i];
            }
        c._customItems = items;
        return c;
    }
}
}
