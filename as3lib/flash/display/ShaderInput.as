package flash.display {
public final dynamic class ShaderInput {
    private var _channels:int;
    private var _height:int;
    private var _index:int;
    private var _input:Object;
    private var _width:int;
    public function ShaderInput() {}
    public function get channels():int {
        return this._channels;
    }
    public function get height():int {
        return this._height;
    }
    public function set height(value:int):void {
        this._height = value;
    }
    public function get index():int {
        return this._index;
    }
    public function get width():int {
        return this._width;
    }
    public function set width(value:int):void {
        this._width = value;
    }
    public function get input():Object {
        return this._input;
    }
    public function set input(value:Object):void {
        this._input = value;
    }
}
}
