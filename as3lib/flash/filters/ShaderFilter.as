package flash.filters {
import flash.display.Shader;
// The render filter reads these slots in declaration order: keep it.
public class ShaderFilter extends BitmapFilter {
    private var _bottomExtension:int = 0;
    private var _leftExtension:int = 0;
    private var _rightExtension:int = 0;
    private var _topExtension:int = 0;
    private var _shader:*;
    public function ShaderFilter(shader:Shader = null) {
        super();
        _shader = shader;
    }
    public function get shader():Shader { return _shader; }
    public function set shader(v:Shader):void { _shader = v; }
    public function get bottomExtension():int { return _bottomExtension; }
    public function set bottomExtension(v:int):void { _bottomExtension = v; }
    public function get leftExtension():int { return _leftExtension; }
    public function set leftExtension(v:int):void { _leftExtension = v; }
    public function get rightExtension():int { return _rightExtension; }
    public function set rightExtension(v:int):void { _rightExtension = v; }
    public function get topExtension():int { return _topExtension; }
    public function set topExtension(v:int):void { _topExtension = v; }
    override public function clone():BitmapFilter {
        var f:ShaderFilter = new ShaderFilter(_shader);
        f._bottomExtension = _bottomExtension;
        f._leftExtension = _leftExtension;
        f._rightExtension = _rightExtension;
        f._topExtension = _topExtension;
        return f;
    }
}
}
