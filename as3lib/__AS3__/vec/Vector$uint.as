package __AS3__.vec {
internal final dynamic class Vector$uint {
    public function Vector$uint(length:uint = 0, fixed:Boolean = false) {
        this.init(length, fixed);
    }
    private native function init(length:uint, fixed:Boolean):void;
    public native function get length():uint;
    public native function set length(n:uint):void;
    public native function get fixed():Boolean;
    public native function set fixed(f:Boolean):void;
    AS3 native function push(...args):uint;
    AS3 native function pop():uint;
    AS3 native function indexOf(searchElement:uint, fromIndex:* = 0):Number;
    AS3 native function join(sep:String = ","):String;
    AS3 native function lastIndexOf(searchElement:uint, fromIndex:* = 0x7fffffff):Number;
    AS3 native function shift():uint;
    AS3 native function unshift(...args):uint;
    AS3 native function concat(...args):*;
    AS3 native function reverse():*;
    AS3 native function slice(start:Number = 0, end:Number = 0x7fffffff):*;
    AS3 native function sort(compareFunction:* = void 0):*;
    AS3 native function splice(start:Number, deleteCount:Number, ...items):*;
    AS3 native function toString():String;
    AS3 native function every(callback:Function, thisObject:Object = null):Boolean;
    AS3 native function forEach(callback:Function, thisObject:Object = null):void;
    AS3 function some(callback:Function, thisObject:Object = null):Boolean {
        return this._some(callback, thisObject);
    }
    private native function _some(callback:Function, thisObject:Object):Boolean;
    AS3 native function filter(callback:Function, thisObject:Object = null):*;
    AS3 native function map(callback:Function, thisObject:Object = null):*;
    AS3 native function insertAt(index:int, element:uint):void;
    AS3 native function removeAt(index:uint):uint;
}
}
