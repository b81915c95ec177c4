package flash.text.engine {
import flash.events.EventDispatcher;
import flash.geom.Rectangle;
public final class TextLineMirrorRegion {
    private var _bounds:Rectangle;
    public function get bounds():Rectangle { return this._bounds; }
    private var _element:ContentElement;
    public function get element():ContentElement { return this._element; }
    private var _mirror:EventDispatcher;
    public function get mirror():EventDispatcher { return this._mirror; }
    private var _nextRegion:TextLineMirrorRegion;
    public function get nextRegion():TextLineMirrorRegion { return this._nextRegion; }
    private var _previousRegion:TextLineMirrorRegion;
    public function get previousRegion():TextLineMirrorRegion { return this._previousRegion; }
    private var _textLine:TextLine;
    public function get textLine():TextLine { return this._textLine; }
}
}
