package flash.display {
public final dynamic class ShaderParameter {
    private var _index:int;
    private var _type:String;
    private var _value:Array;
    public function ShaderParameter() {}
    public function get index():int {
        return this._index;
    }
    public function get type():String {
        return this._type;
    }
    public function get value():Array {
        return this._value;
    }
    public function set value(value:Array):void {
        this._value = value;
    }
}
}
