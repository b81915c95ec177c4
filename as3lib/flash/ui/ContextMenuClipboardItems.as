package flash.ui {
// Which editing entries a clipboard menu enables.
public final class ContextMenuClipboardItems {
    private var _cut:Boolean = false;
    private var _copy:Boolean = false;
    private var _paste:Boolean = false;
    private var _clear:Boolean = false;
    private var _selectAll:Boolean = true;
    public function ContextMenuClipboardItems() {}
    public function get cut():Boolean { return this._cut; }
    public function set cut(v:Boolean):void { this._cut = v; }
    public function get copy():Boolean { return this._copy; }
    public function set copy(v:Boolean):void { this._copy = v; }
    public function get paste():Boolean { return this._paste; }
    public function set paste(v:Boolean):void { this._paste = v; }
    public function get clear():Boolean { return this._clear; }
    public function set clear(v:Boolean):void { this._clear = v; }
    public function get selectAll():Boolean { return this._selectAll; }
    public function set selectAll(v:Boolean):void { this._selectAll = v; }
    public function clone():ContextMenuClipboardItems {
        var c:ContextMenuClipboardItems = new ContextMenuClipboardItems();
        c._cut = this._cut;
        c._copy = this._copy;
        c._paste = this._paste;
        c._clear = this._clear;
        c._selectAll = this._selectAll;
        return c;
    }
}
}
