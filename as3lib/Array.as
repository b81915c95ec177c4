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

    // The receiver as an Array: the return's coercion raises TypeError #1034
    // for anything else (a plain assignment of `this` is not coerced).
    private static function _asArray(o:*):Array {
        return o;
    }

    // Prototype functions for receivers found through the prototype chain:
    // each makes its receiver an Array and calls the AS3 method.
    Array.prototype.concat = function(...args):Array {
        var a:Array = _asArray(this);
        return a.AS3::concat.apply(a, args);
    };
    Array.prototype.every = function(callback:Function, thisObject:* = null):Boolean {
        var a:Array = _asArray(this);
        return a.AS3::every(callback, thisObject);
    };
    Array.prototype.filter = function(callback:Function, thisObject:* = null):Array {
        var a:Array = _asArray(this);
        return a.AS3::filter(callback, thisObject);
    };
    Array.prototype.forEach = function(callback:Function, thisObject:* = null):void {
        var a:Array = _asArray(this);
        a.AS3::forEach(callback, thisObject);
    };
    Array.prototype.indexOf = function(searchElement:* = void 0, fromIndex:* = 0):int {
        var a:Array = _asArray(this);
        return a.AS3::indexOf(searchElement, fromIndex);
    };
    Array.prototype.join = function(sep:* = void 0):String {
        var a:Array = _asArray(this);
        return a.AS3::join(sep);
    };
    Array.prototype.lastIndexOf = function(searchElement:* = void 0, fromIndex:* = 2147483647):int {
        var a:Array = _asArray(this);
        return a.AS3::lastIndexOf(searchElement, fromIndex);
    };
    Array.prototype.map = function(callback:Function, thisObject:* = null):Array {
        var a:Array = _asArray(this);
        return a.AS3::map(callback, thisObject);
    };
    Array.prototype.pop = function():* {
        var a:Array = _asArray(this);
        return a.AS3::pop();
    };
    Array.prototype.push = function(...args):uint {
        var a:Array = _asArray(this);
        return a.AS3::push.apply(a, args);
    };
    Array.prototype.reverse = function():Array {
        var a:Array = _asArray(this);
        return a.AS3::reverse();
    };
    Array.prototype.shift = function():* {
        var a:Array = _asArray(this);
        return a.AS3::shift();
    };
    Array.prototype.slice = function(start:* = 0, end:* = 4294967295):Array {
        var a:Array = _asArray(this);
        return a.AS3::slice(start, end);
    };
    Array.prototype.some = function(callback:Function, thisObject:* = null):Boolean {
        var a:Array = _asArray(this);
        return a.AS3::some(callback, thisObject);
    };
    Array.prototype.sort = function(...args):* {
        var a:Array = _asArray(this);
        return a.AS3::sort.apply(a, args);
    };
    Array.prototype.sortOn = function(names:* = void 0, options:* = 0, ...rest):* {
        var a:Array = _asArray(this);
        return a.AS3::sortOn(names, options);
    };
    Array.prototype.splice = function(...args):* {
        var a:Array = _asArray(this);
        return a.AS3::splice.apply(a, args);
    };
    Array.prototype.toLocaleString = function():String {
        var a:Array = _asArray(this);
        var out:String = "";
        var n:uint = a.length;
        for (var i:uint = 0; i < n; i++) {
            var v:* = a[i];
            if (v !== undefined && v !== null) out += v.toLocaleString();
            if (i + 1 < n) out += ",";
        }
        return out;
    };
    Array.prototype.toString = function():String {
        var a:Array = _asArray(this);
        return a.AS3::join(",");
    };
    Array.prototype.unshift = function(...args):uint {
        var a:Array = _asArray(this);
        return a.AS3::unshift.apply(a, args);
    };
    Array.prototype.setPropertyIsEnumerable("concat", false);
    Array.prototype.setPropertyIsEnumerable("every", false);
    Array.prototype.setPropertyIsEnumerable("filter", false);
    Array.prototype.setPropertyIsEnumerable("forEach", false);
    Array.prototype.setPropertyIsEnumerable("indexOf", false);
    Array.prototype.setPropertyIsEnumerable("join", false);
    Array.prototype.setPropertyIsEnumerable("lastIndexOf", false);
    Array.prototype.setPropertyIsEnumerable("map", false);
    Array.prototype.setPropertyIsEnumerable("pop", false);
    Array.prototype.setPropertyIsEnumerable("push", false);
    Array.prototype.setPropertyIsEnumerable("reverse", false);
    Array.prototype.setPropertyIsEnumerable("shift", false);
    Array.prototype.setPropertyIsEnumerable("slice", false);
    Array.prototype.setPropertyIsEnumerable("some", false);
    Array.prototype.setPropertyIsEnumerable("sort", false);
    Array.prototype.setPropertyIsEnumerable("sortOn", false);
    Array.prototype.setPropertyIsEnumerable("splice", false);
    Array.prototype.setPropertyIsEnumerable("toLocaleString", false);
    Array.prototype.setPropertyIsEnumerable("toString", false);
    Array.prototype.setPropertyIsEnumerable("unshift", false);
}
}
