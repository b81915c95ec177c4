package {
public dynamic class Object {
    public function Object() {}
    AS3 native function hasOwnProperty(name:* = void 0):Boolean;
    AS3 native function isPrototypeOf(value:* = void 0):Boolean;
    AS3 native function propertyIsEnumerable(name:* = void 0):Boolean;
    public native function setPropertyIsEnumerable(name:String, isEnum:Boolean = true):void;
    public static native function _toString(o:*):String;
    public static const length:int = 1;
}
}
