package {
public dynamic class Array {
    public static const CASEINSENSITIVE:uint = 1;
    public static const DESCENDING:uint = 2;
    public static const UNIQUESORT:uint = 4;
    public static const RETURNINDEXEDARRAY:uint = 8;
    public static const NUMERIC:uint = 16;
    public static const length:int = 1;
    // One number is a length (RangeError #1005 unless it is a uint); anything
    // else is the elements.
    public function Array(...args) {
        var n:uint = args.length;
        if (n == 1 && args[0] is Number) {
            var want:Number = args[0];
            var length:uint = want;
            if (length != want) Error.throwError(RangeError, 1005, want);
            this.length = length;
            return;
        }
        this.length = n;
        for (var i:uint = 0; i < n; i++) this[i] = args[i];
    }
    public native function get length():uint;
    public native function set length(n:uint):void;
    public native function concat(...args):Array;
    public native function every(callback:Function, thisObject:* = null):Boolean;
    public native function filter(callback:Function, thisObject:* = null):Array;
    public native function forEach(callback:Function, thisObject:* = null):void;
    public native function indexOf(searchElement:* = void 0, fromIndex:* = 0):int;
    public native function join(sep:* = void 0):String;
    public native function lastIndexOf(searchElement:* = void 0, fromIndex:* = 2147483647):int;
    public native function map(callback:Function, thisObject:* = null):Array;
    public native function pop():*;
    public native function push(...args):uint;
    public native function reverse():Array;
    public native function shift():*;
    public native function slice(start:* = 0, end:* = 4294967295):Array;
    public native function some(callback:Function, thisObject:* = null):Boolean;
    public native function sort(...args):*;
    public native function sortOn(names:* = void 0, options:* = 0, ...rest):*;
    public native function splice(...args):*;
    public function toLocaleString():String {
        var a:Array = this;
        var out:String = "";
        var n:uint = a.length;
        for (var i:uint = 0; i < n; i++) {
            var v:* = a[i];
            if (v !== undefined && v !== null) out += v.toLocaleString();
            if (i + 1 < n) out += ",";
        }
        return out;
    }
    public native function toString():String;
    public native function unshift(...args):uint;
    AS3 native function concat(...args):Array;
    AS3 native function every(callback:Function, thisObject:* = null):Boolean;
    AS3 native function filter(callback:Function, thisObject:* = null):Array;
    AS3 native function forEach(callback:Function, thisObject:* = null):void;
    AS3 native function indexOf(searchElement:* = void 0, fromIndex:* = 0):int;
    AS3 native function join(sep:* = void 0):String;
    AS3 native function lastIndexOf(searchElement:* = void 0, fromIndex:* = 2147483647):int;
    AS3 native function map(callback:Function, thisObject:* = null):Array;
    AS3 native function pop():*;
    AS3 native function push(...args):uint;
    AS3 native function reverse():Array;
    AS3 native function shift():*;
    AS3 native function slice(start:* = 0, end:* = 4294967295):Array;
    AS3 native function some(callback:Function, thisObject:* = null):Boolean;
    AS3 native function sort(...args):*;
    AS3 native function sortOn(names:* = void 0, options:* = 0, ...rest):*;
    AS3 native function splice(...args):*;
    AS3 native function unshift(...args):uint;
    AS3 native function insertAt(index:int, element:*):void;
    AS3 native function removeAt(index:int):*;
}
}
