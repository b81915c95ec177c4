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

    // The receiver as this class: the return's coercion raises TypeError
    // #1034 for anything else.
    private static function _asVector(o:*):Vector$uint {
        return o;
    }

    // Prototype functions for receivers found through the prototype chain
    // (untyped calls): each makes its receiver this class and calls the AS3
    // method.
    Vector$uint.prototype.concat = function(...args):* {
        var v:Vector$uint = _asVector(this);
        return v.AS3::concat.apply(v, args);
    };
    Vector$uint.prototype.every = function(callback:Function, thisObject:Object = null):Boolean {
        var v:Vector$uint = _asVector(this);
        return v.AS3::every(callback, thisObject);
    };
    Vector$uint.prototype.filter = function(callback:Function, thisObject:Object = null):* {
        var v:Vector$uint = _asVector(this);
        return v.AS3::filter(callback, thisObject);
    };
    Vector$uint.prototype.forEach = function(callback:Function, thisObject:Object = null):void {
        var v:Vector$uint = _asVector(this);
        v.AS3::forEach(callback, thisObject);
    };
    Vector$uint.prototype.indexOf = function(searchElement:uint, fromIndex:* = 0):Number {
        var v:Vector$uint = _asVector(this);
        return v.AS3::indexOf(searchElement, fromIndex);
    };
    Vector$uint.prototype.join = function(sep:String = ","):String {
        var v:Vector$uint = _asVector(this);
        return v.AS3::join(sep);
    };
    Vector$uint.prototype.lastIndexOf = function(searchElement:uint, fromIndex:* = 0x7fffffff):Number {
        var v:Vector$uint = _asVector(this);
        return v.AS3::lastIndexOf(searchElement, fromIndex);
    };
    Vector$uint.prototype.map = function(callback:Function, thisObject:Object = null):* {
        var v:Vector$uint = _asVector(this);
        return v.AS3::map(callback, thisObject);
    };
    Vector$uint.prototype.pop = function():uint {
        var v:Vector$uint = _asVector(this);
        return v.AS3::pop();
    };
    Vector$uint.prototype.push = function(...args):uint {
        var v:Vector$uint = _asVector(this);
        return v.AS3::push.apply(v, args);
    };
    Vector$uint.prototype.reverse = function():* {
        var v:Vector$uint = _asVector(this);
        return v.AS3::reverse();
    };
    Vector$uint.prototype.shift = function():uint {
        var v:Vector$uint = _asVector(this);
        return v.AS3::shift();
    };
    Vector$uint.prototype.slice = function(start:Number = 0, end:Number = 0x7fffffff):* {
        var v:Vector$uint = _asVector(this);
        return v.AS3::slice(start, end);
    };
    Vector$uint.prototype.some = function(callback:Function, thisObject:Object = null):Boolean {
        var v:Vector$uint = _asVector(this);
        return v.AS3::some(callback, thisObject);
    };
    Vector$uint.prototype.sort = function(compareFunction:* = void 0):* {
        var v:Vector$uint = _asVector(this);
        return v.AS3::sort(compareFunction);
    };
    Vector$uint.prototype.splice = function(start:Number, deleteCount:Number, ...items):* {
        var v:Vector$uint = _asVector(this);
        return v.AS3::splice.apply(v, [start, deleteCount].AS3::concat(items));
    };
    Vector$uint.prototype.toLocaleString = function():String {
        var v:Vector$uint = _asVector(this);
        return v.AS3::toString();
    };
    Vector$uint.prototype.toString = function():String {
        var v:Vector$uint = _asVector(this);
        return v.AS3::toString();
    };
    Vector$uint.prototype.unshift = function(...args):uint {
        var v:Vector$uint = _asVector(this);
        return v.AS3::unshift.apply(v, args);
    };
    Vector$uint.prototype.setPropertyIsEnumerable("concat", false);
    Vector$uint.prototype.setPropertyIsEnumerable("every", false);
    Vector$uint.prototype.setPropertyIsEnumerable("filter", false);
    Vector$uint.prototype.setPropertyIsEnumerable("forEach", false);
    Vector$uint.prototype.setPropertyIsEnumerable("indexOf", false);
    Vector$uint.prototype.setPropertyIsEnumerable("join", false);
    Vector$uint.prototype.setPropertyIsEnumerable("lastIndexOf", false);
    Vector$uint.prototype.setPropertyIsEnumerable("map", false);
    Vector$uint.prototype.setPropertyIsEnumerable("pop", false);
    Vector$uint.prototype.setPropertyIsEnumerable("push", false);
    Vector$uint.prototype.setPropertyIsEnumerable("reverse", false);
    Vector$uint.prototype.setPropertyIsEnumerable("shift", false);
    Vector$uint.prototype.setPropertyIsEnumerable("slice", false);
    Vector$uint.prototype.setPropertyIsEnumerable("some", false);
    Vector$uint.prototype.setPropertyIsEnumerable("sort", false);
    Vector$uint.prototype.setPropertyIsEnumerable("splice", false);
    Vector$uint.prototype.setPropertyIsEnumerable("toLocaleString", false);
    Vector$uint.prototype.setPropertyIsEnumerable("toString", false);
    Vector$uint.prototype.setPropertyIsEnumerable("unshift", false);
}
}
