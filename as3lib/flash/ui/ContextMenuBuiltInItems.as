package flash.ui {
// Which built-in entries the menu keeps; the player reads `_print`,
// `_quality` and `_zoom` directly.
public final class ContextMenuBuiltInItems {
    private var _print:Boolean = true;
    private var _quality:Boolean = true;
    private var _zoom:Boolean = true;
    private var _play:Boolean = true;
    private var _loop:Boolean = true;
    private var _rewind:Boolean = true;
    private var _forwardAndBack:Boolean = true;
    private var _save:Boolean = true;
    public function ContextMenuBuiltInItems() {}
    public function get print():Boolean { return this._print; }
    public function set print(v:Boolean):void { this._print = v; }
    public function get quality():Boolean { return this._quality; }
    public function set quality(v:Boolean):void { this._quality = v; }
    public function get zoom():Boolean { return this._zoom; }
    public function set zoom(v:Boolean):void { this._zoom = v; }
    public function get play():Boolean { return this._play; }
    public function set play(v:Boolean):void { this._play = v; }
    public function get loop():Boolean { return this._loop; }
    public function set loop(v:Boolean):void { this._loop = v; }
    public function get rewind():Boolean { return this._rewind; }
    public function set rewind(v:Boolean):void { this._rewind = v; }
    public function get forwardAndBack():Boolean { return this._forwardAndBack; }
    public function set forwardAndBack(v:Boolean):void { this._forwardAndBack = v; }
    public function get save():Boolean { return this._save; }
    public function set save(v:Boolean):void { this._save = v; }
    public function clone():ContextMenuBuiltInItems {
        var c:ContextMenuBuiltInItems = new ContextMenuBuiltInItems();
        c._print = this._print;
        c._quality = this._quality;
        c._zoom = this._zoom;
        c._play = this._play;
        c._loop = this._loop;
        c._rewind = this._rewind;
        c._forwardAndBack = this._forwardAndBack;
        c._save = this._save;
        return c;
    }
}
}
